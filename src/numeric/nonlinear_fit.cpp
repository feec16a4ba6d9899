#include "numeric/nonlinear_fit.h"

#include "numeric/linear_fit.h"
#include "numeric/simplex.h"

namespace milvastrin {

namespace {

constexpr int32_t ErrNotConverged = -1;
constexpr int32_t ErrDimension = -3;
constexpr int32_t ErrTooManyParams = -6;
constexpr int32_t ErrZeroStartValue = -7;

}  // namespace

void PrepareNonlinearFit(ModelFunction Model, ModelGradient Gradient, const TVector& X,
                         const TVector& Y, int32_t Lb, int32_t Ub, int32_t FirstPar,
                         int32_t LastPar) {
  if (LastPar > FitParamLimit) {
    SetNumError(ErrTooManyParams);
    return;
  }
  const int32_t N = Ub - Lb + 1;
  const int32_t P = LastPar - FirstPar + 1;
  if (N <= P) {
    SetNumError(ErrDimension);
    return;
  }

  NumericModuleState& state = ModuleState();
  FitData& fit = state.Fit;
  fit.X = &X;
  fit.Y = &Y;
  // Same sizes as the previous fit: no reallocation.
  AllocVector(fit.Ycalc, Ub);
  AllocVector(fit.R, Ub);

  EnsureBoundVectors(state);
  for (int32_t j = FirstPar; j <= LastPar; ++j)
    if (!(state.ParamLowBounds[j] < state.ParamHighBounds[j])) {
      state.ParamLowBounds[j] = DefaultParamLow;
      state.ParamHighBounds[j] = DefaultParamHigh;
    }

  AllocVector(fit.D, LastPar);
  fit.Lb = Lb;
  fit.Ub = Ub;
  fit.FirstPar = FirstPar;
  fit.LastPar = LastPar;
  fit.Model = Model;
  fit.Gradient = Gradient;
  SetNumError(NumOk);
}

bool ParamsOutOfBounds(const TVector& B) {
  const NumericModuleState& state = ModuleState();
  const double* low = state.ParamLowBounds.data();
  const double* high = state.ParamHighBounds.data();
  for (int32_t j = state.Fit.FirstPar; j <= state.Fit.LastPar; ++j)
    if (B[j] < low[j] || B[j] > high[j]) return true;
  return false;
}

bool AnyZeroParam(int32_t FirstPar, int32_t LastPar, const TVector& B) {
  for (int32_t j = FirstPar; j <= LastPar; ++j)
    if (B[j] == 0) return true;
  return false;
}

double SumOfSquares(const TVector& B) {
  if (ParamsOutOfBounds(B)) return OutOfBoundsPenalty;
  FitData& fit = ModuleState().Fit;
  const TVector& X = *fit.X;
  const TVector& Y = *fit.Y;
  double* const Ycalc = fit.Ycalc.data();
  double* const R = fit.R.data();
  const ModelFunction model = fit.Model;
  double sum = 0;
  for (int32_t i = fit.Lb; i <= fit.Ub; ++i) {
    Ycalc[i] = model(X[i], B);
    R[i] = Y[i] - Ycalc[i];
    sum += R[i] * R[i];
    if (sum > OutOfBoundsPenalty) break;
  }
  return sum > OutOfBoundsPenalty ? OutOfBoundsPenalty : sum;
}

void SumOfSquaresHessian(const TVector& B, TVector& G, TMatrix& H) {
  FitData& fit = ModuleState().Fit;
  const int32_t first = fit.FirstPar, last = fit.LastPar;
  for (int32_t j = first; j <= last; ++j) {
    G[j] = 0;
    for (int32_t k = j; k <= last; ++k) H[j][k] = 0;
  }
  TVector& D = fit.D;
  for (int32_t i = fit.Lb; i <= fit.Ub; ++i) {
    // The model values of the latest objective call, not re-evaluated at B.
    fit.Gradient((*fit.X)[i], fit.Ycalc[i], B, D);
    for (int32_t j = first; j <= last; ++j) {
      G[j] -= fit.R[i] * D[j];
      for (int32_t k = j; k <= last; ++k) H[j][k] += D[j] * D[k];
    }
  }
  for (int32_t j = first + 1; j <= last; ++j)
    for (int32_t k = first; k < j; ++k) H[j][k] = H[k][j];
}

void FitNonlinear(ModelFunction Model, ModelGradient Gradient, const TVector& X, const TVector& Y,
                  int32_t Lb, int32_t Ub, int32_t MaxIter, double Tol, TVector& B, int32_t FirstPar,
                  int32_t LastPar, TMatrix& V) {
  PrepareNonlinearFit(Model, Gradient, X, Y, Lb, Ub, FirstPar, LastPar);
  if (GetNumError() != NumOk) return;
  if (AnyZeroParam(FirstPar, LastPar, B)) {
    SetNumError(ErrZeroStartValue);
    return;
  }

  NumericModuleState& state = ModuleState();
  AllocVector(state.Fit.G, LastPar);

  if (state.Minimizer == MinimizerSimplex) {
    double Fmin = 0;
    MinimizeSimplex(SumOfSquares, FirstPar, LastPar, B, MaxIter, Tol, Fmin);
  } else {
    // No other minimizer exists: nothing was minimized, so the fit has not
    // converged and B keeps its start values.
    SetNumError(ErrNotConverged);
  }

  if (GetNumError() != NumOk) return;
  SumOfSquaresHessian(B, state.Fit.G, V);
  double Det = 0;
  InvertGaussJordan(FirstPar, LastPar, LastPar, V, Det);
}

}  // namespace milvastrin
