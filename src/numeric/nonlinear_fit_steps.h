#pragma once
// The least-squares objective and the fit driver as templates over the model
// value: a fit whose model is known at compile time gets it inlined into the
// objective, which the simplex calls directly. FitNonlinear and SumOfSquares
// are the instances for a model given as a function pointer; every instance
// does the same operations in the same order.

#include <cstdint>

#include "numeric/linear_fit.h"
#include "numeric/module_state.h"
#include "numeric/nonlinear_fit.h"
#include "numeric/num_types.h"
#include "numeric/simplex_steps.h"

namespace milvastrin {

inline constexpr int32_t NonlinearNotConvergedError = -1;
inline constexpr int32_t NonlinearZeroStartError = -7;

template <class Model>
double SumOfSquaresWith(const Model& model, const TVector& B) {
  NumericModuleState& state = ModuleState();
  FitData& fit = state.Fit;
  const double* const low = state.ParamLowBounds.data();
  const double* const high = state.ParamHighBounds.data();
  for (int32_t j = fit.FirstPar; j <= fit.LastPar; ++j)
    if (B[j] < low[j] || B[j] > high[j]) return OutOfBoundsPenalty;

  const double* const X = fit.X->data();
  const double* const Y = fit.Y->data();
  double* const Ycalc = fit.Ycalc.data();
  double* const R = fit.R.data();
  const int32_t* const sameDose = fit.SameDose.data();
  const int32_t ub = fit.Ub;
  double sum = 0;
  for (int32_t i = fit.Lb; i <= ub; ++i) {
    // An earlier point of the same dose was visited in this evaluation.
    const int32_t first = sameDose[i];
    Ycalc[i] = first == i ? model(X[i], B) : Ycalc[first];
    R[i] = Y[i] - Ycalc[i];
    sum += R[i] * R[i];
    if (sum > OutOfBoundsPenalty) break;
  }
  return sum > OutOfBoundsPenalty ? OutOfBoundsPenalty : sum;
}

// FitNonlinear with the model value inlined; ModelPointer is the same model
// for the module state, where SumOfSquares finds it.
template <class Model>
void FitNonlinearWith(const Model& model, ModelFunction ModelPointer, ModelGradient Gradient,
                      const TVector& X, const TVector& Y, int32_t Lb, int32_t Ub, int32_t MaxIter,
                      double Tol, TVector& B, int32_t FirstPar, int32_t LastPar, TMatrix& V) {
  PrepareNonlinearFit(ModelPointer, Gradient, X, Y, Lb, Ub, FirstPar, LastPar);
  if (GetNumError() != NumOk) return;
  if (AnyZeroParam(FirstPar, LastPar, B)) {
    SetNumError(NonlinearZeroStartError);
    return;
  }

  NumericModuleState& state = ModuleState();
  AllocVector(state.Fit.G, LastPar);

  if (state.Minimizer == MinimizerSimplex) {
    const auto objective = [&model](const TVector& P) { return SumOfSquaresWith(model, P); };
    double Fmin = 0;
    if (LastPar - FirstPar + 1 == 3)
      MinimizeSimplexSteps<3>(objective, FirstPar, LastPar, B, MaxIter, Tol, Fmin);
    else
      MinimizeSimplexSteps<0>(objective, FirstPar, LastPar, B, MaxIter, Tol, Fmin);
  } else {
    // No other minimizer exists: nothing was minimized, so the fit has not
    // converged and B keeps its start values.
    SetNumError(NonlinearNotConvergedError);
  }

  if (GetNumError() != NumOk) return;
  SumOfSquaresHessian(B, state.Fit.G, V);
  double Det = 0;
  InvertGaussJordan(FirstPar, LastPar, LastPar, V, Det);
}

}  // namespace milvastrin
