/*
 * Keeps the library's error code, options and fit bounds in one per-thread state, and builds array
 * allocation and the accessors on it; every function here reaches that state through ModuleState,
 * so settings made on one thread do not affect another.
 */
#include "numeric/num_types.h"

#include <algorithm>

#include "numeric/module_state.h"

namespace milvastrin {

NumericModuleState& ModuleState() {
  // One instance per thread, constructed on that thread's first call.
  thread_local NumericModuleState state;
  return state;
}

namespace {

bool BoundOutOfRange(int32_t ub) { return ub < 0 || ub > ArrayIndexLimit; }

template <class Vec>
void Resize(Vec& v, int32_t ub) {
  if (BoundOutOfRange(ub)) {
    Vec().swap(v);
    return;
  }
  v.resize(static_cast<size_t>(ub) + 1, 0);
  // resize zeroes only the added elements; the option also clears the kept ones.
  if (ModuleState().ZeroFillNewArrays) std::fill(v.begin(), v.end(), 0);
}

}  // namespace

void AllocVector(TVector& V, int32_t Ub) { Resize(V, Ub); }

void AllocIntVector(TIntVector& V, int32_t Ub) { Resize(V, Ub); }

void AllocMatrix(TMatrix& A, int32_t Ub1, int32_t Ub2) {
  if (BoundOutOfRange(Ub1) || BoundOutOfRange(Ub2)) {
    TMatrix().swap(A);
    return;
  }
  A.resize(static_cast<size_t>(Ub1) + 1);
  // Kept rows are resized too, so every row ends with indices 0..Ub2.
  for (TVector& row : A) Resize(row, Ub2);
}

int32_t GetNumError() { return ModuleState().ErrorCode; }

void SetNumError(int32_t code) { ModuleState().ErrorCode = code; }

double NumErrorResult(int32_t code, double value) {
  SetNumError(code);
  return value;
}

void SetMinimizer(uint8_t kind) { ModuleState().Minimizer = kind; }

uint8_t GetMinimizer() { return ModuleState().Minimizer; }

uint8_t GetFitParamLimit() { return FitParamLimit; }

void EnsureBoundVectors(NumericModuleState& state) {
  if (state.ParamLowBounds.empty()) AllocVector(state.ParamLowBounds, FitParamLimit);
  if (state.ParamHighBounds.empty()) AllocVector(state.ParamHighBounds, FitParamLimit);
}

void SetFitParamBounds(uint8_t i, double low, double high) {
  NumericModuleState& state = ModuleState();
  EnsureBoundVectors(state);
  // The bound vectors are allocated even when the index or pair is rejected; a rejected call
  // changes no bound.
  if (i > FitParamLimit || low >= high) return;
  state.ParamLowBounds[i] = low;
  state.ParamHighBounds[i] = high;
}

double FloatMax(double a, double b) { return a >= b ? a : b; }

int32_t FloatSign(double x) { return x >= 0 ? 1 : -1; }

void SwapFloats(double& a, double& b) {
  const double t = a;
  a = b;
  b = t;
}

}  // namespace milvastrin
