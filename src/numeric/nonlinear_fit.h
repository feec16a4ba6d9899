#pragma once
// Least-squares fit of a nonlinear model by the simplex, with the inverse
// Gauss-Newton matrix at the solution.

#include <cstdint>

#include "numeric/module_state.h"
#include "numeric/num_types.h"

namespace milvastrin {

inline constexpr double OutOfBoundsPenalty = 1e30;
inline constexpr double DefaultParamLow = -1000000;
inline constexpr double DefaultParamHigh = 1000000;

void FitNonlinear(ModelFunction Model, ModelGradient Gradient, const TVector& X, const TVector& Y,
                  int32_t Lb, int32_t Ub, int32_t MaxIter, double Tol, TVector& B, int32_t FirstPar,
                  int32_t LastPar, TMatrix& V);

// Steps of a fit, public for tests and benchmarks.
void PrepareNonlinearFit(ModelFunction Model, ModelGradient Gradient, const TVector& X,
                         const TVector& Y, int32_t Lb, int32_t Ub, int32_t FirstPar,
                         int32_t LastPar);
bool ParamsOutOfBounds(const TVector& B);
bool AnyZeroParam(int32_t FirstPar, int32_t LastPar, const TVector& B);
double SumOfSquares(const TVector& B);
void SumOfSquaresHessian(const TVector& B, TVector& G, TMatrix& H);

}  // namespace milvastrin
