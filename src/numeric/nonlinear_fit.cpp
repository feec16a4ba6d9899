#include "numeric/nonlinear_fit.h"

#include <bit>
#include <cstddef>
#include <cstdint>

#include "numeric/linear_fit.h"
#include "numeric/nonlinear_fit_steps.h"

namespace milvastrin {

namespace {

constexpr int32_t ErrDimension = -3;
constexpr int32_t ErrTooManyParams = -6;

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
  fit.SameDose.resize(static_cast<size_t>(Ub) + 1);
  for (int32_t i = Lb; i <= Ub; ++i) {
    const auto bits = std::bit_cast<uint64_t>(X[i]);
    int32_t first = Lb;
    while (std::bit_cast<uint64_t>(X[first]) != bits) ++first;
    fit.SameDose[static_cast<size_t>(i)] = first;
  }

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

double SumOfSquares(const TVector& B) { return SumOfSquaresWith(ModuleState().Fit.Model, B); }

// Gradient -J'r and Gauss-Newton approximation J'J of half the Hessian of the
// sum of squares (second derivatives of the model dropped), J the model's
// Jacobian; its inverse scaled by s^2 is the usual asymptotic covariance
// (G. A. F. Seber and C. J. Wild, Nonlinear Regression, 1989, §2.1).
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
  FitNonlinearWith(Model, Model, Gradient, X, Y, Lb, Ub, MaxIter, Tol, B, FirstPar, LastPar, V);
}

}  // namespace milvastrin
