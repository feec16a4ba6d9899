#include "numeric/hill_model.h"

#include <cmath>

#include "numeric/float_trap.h"
#include "numeric/linear_fit.h"
#include "numeric/module_state.h"
#include "numeric/nonlinear_fit_steps.h"
#include "numeric/special_functions.h"

namespace milvastrin {

namespace {

// The fit hands the objective the variant of its bottom flag, which saves
// reading the module state at every point.
template <bool withBottom>
double HillValue(double x, const TVector& B) {
  if (x == 0) {
    if (withBottom) return B[0];
    return B[3] > 0 ? 0 : B[1];
  }
  const double Q = SafePower(TrappedDivide(B[2], x), B[3]);
  if (withBottom) return B[0] + TrappedDivide(B[1] - B[0], 1 + Q);
  return TrappedDivide(B[1], 1 + Q);
}

}  // namespace

int32_t HillFirstPar() { return ModuleState().WithBottom ? 0 : 1; }

double HillModelValue(double x, const TVector& B) {
  return ModuleState().WithBottom ? HillValue<true>(x, B) : HillValue<false>(x, B);
}

void HillModelGradient(double x, double y, const TVector& B, TVector& D) {
  const bool withBottom = ModuleState().WithBottom;
  if (x == 0) {
    if (withBottom) D[0] = B[3] > 0 ? 1 : 0;
    D[1] = B[3] > 0 ? 0 : 1;
    D[2] = 0;
    D[3] = 0;
    return;
  }
  const double ratio = TrappedDivide(B[2], x);
  const double Q = SafePower(ratio, B[3]);
  const double Rq = TrappedDivide(1.0, 1 + Q);
  if (withBottom) D[0] = 1 - Rq;
  D[1] = Rq;
  // y is the model value of the latest objective call, which saves
  // recomputing B[1]/(1 + Q).
  const double T = withBottom ? -(y - B[0]) * Rq * Q : -y * Rq * Q;
  D[2] = TrappedDivide(T * B[3], B[2]);
  D[3] = T * SafeLn(ratio);
}

void HillStartValues(int32_t Lb, int32_t Ub, const TVector& X, const TVector& Y, TVector& B) {
  int32_t iMin = Lb, iMax = Ub;
  for (int32_t i = Lb; i <= Ub; ++i) {
    if (X[i] < X[iMin])
      iMin = i;
    else if (X[i] > X[iMax])
      iMax = i;
  }
  if (ModuleState().WithBottom) {
    B[0] = Y[iMin];
    B[1] = Y[iMax];
  } else {
    B[0] = 0;
    B[1] = FloatMax(Y[iMin], Y[iMax]);
  }

  // ln((top - y)/(y - bottom)) is linear in ln x with slope -B[3]; the weights
  // propagate a unit standard deviation of y through that transform.
  const double DY = B[1] - B[0];
  TVector XX, YY, SS;
  AllocVector(XX, Ub);
  AllocVector(YY, Ub);
  AllocVector(SS, Ub);
  int32_t k = Lb - 1;
  for (int32_t i = Lb; i <= Ub; ++i) {
    if (Y[i] == B[0]) continue;
    const double dy = Y[i] - B[0];
    const double Z = TrappedDivide(DY, dy) - 1;
    if (!(Z > 0 && X[i] > 0)) continue;
    ++k;
    XX[k] = std::log(X[i]);
    YY[k] = std::log(Z);
    SS[k] = std::fabs(TrappedDivide(DY, dy * dy * Z));
  }

  TVector A;
  TMatrix Va;
  AllocVector(A, 1);
  AllocMatrix(Va, 1, 1);
  FitStraightLineWeighted(Lb, k, XX, YY, SS, A, Va);
  if (GetNumError() != NumOk) return;
  B[3] = -A[1];
  B[2] = SafeExp(TrappedDivide(A[0], B[3]));
}

void FitHill(int32_t Lb, int32_t Ub, bool WithBottom, const TVector& X, const TVector& Y,
             int32_t MaxIter, double Tol, TVector& B, TMatrix& V) {
  ModuleState().WithBottom = WithBottom;
  // The simplex cannot move a coordinate that starts at 0.
  if (AnyZeroParam(HillFirstPar(), HillLastPar, B)) HillStartValues(Lb, Ub, X, Y, B);
  if (MaxIter == 0) return;
  // The value inlined into the objective: most of a fit's time is spent there.
  const auto fit = [&](auto value, ModelFunction pointer) {
    FitNonlinearWith(value, pointer, HillModelGradient, X, Y, Lb, Ub, MaxIter, Tol, B,
                     HillFirstPar(), HillLastPar, V);
  };
  if (WithBottom)
    fit([](double x, const TVector& b) { return HillValue<true>(x, b); }, HillValue<true>);
  else
    fit([](double x, const TVector& b) { return HillValue<false>(x, b); }, HillValue<false>);
}

}  // namespace milvastrin
