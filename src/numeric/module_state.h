#pragma once
// Per-thread state of the numerical library. On one thread it behaves as one
// module-wide state; other threads get their own, so fits can run in parallel.

#include <cstdint>
#include <vector>

#include "numeric/num_types.h"

namespace milvastrin {

using ModelFunction = double (*)(double x, const TVector& B);
using ModelGradient = void (*)(double x, double y, const TVector& B, TVector& D);

// The data of the running nonlinear fit. X and Y point to the caller's
// vectors and are valid only while the fit runs. The work vectors keep their
// storage from fit to fit.
struct FitData {
  const TVector* X = nullptr;
  const TVector* Y = nullptr;
  TVector Ycalc;  // model values at the latest objective evaluation
  TVector R;      // residuals Y - Ycalc at the latest objective evaluation
  TVector D;      // derivative buffer of the gradient callback
  TVector G;      // gradient work vector of the Gauss-Newton step
  // SameDose[i] is the first point whose X has the bits of X[i] (i itself
  // when none before it has): the model, a function of x and B alone, gives
  // such points the same value, so the objective computes it once.
  std::vector<int32_t> SameDose;
  int32_t Lb = 0;
  int32_t Ub = 0;
  int32_t FirstPar = 0;
  int32_t LastPar = 0;
  ModelFunction Model = nullptr;
  ModelGradient Gradient = nullptr;
};

struct NumericModuleState {
  int32_t ErrorCode = 0;
  bool ZeroFillNewArrays = false;
  uint8_t Minimizer = 0;
  TVector ParamLowBounds;
  TVector ParamHighBounds;
  bool WithBottom = false;  // Hill model with a bottom parameter
  FitData Fit;
};

inline constexpr uint8_t FitParamLimit = 10;

// The calling thread's state.
NumericModuleState& ModuleState();

// Allocates the two bound vectors with indices 0..FitParamLimit when empty.
void EnsureBoundVectors(NumericModuleState& state);

}  // namespace milvastrin
