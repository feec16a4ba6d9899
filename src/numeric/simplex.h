#pragma once
// Nelder-Mead downhill simplex, in the exact variant whose results the IC50
// estimation reports.

#include <cstdint>
#include <functional>

#include "numeric/num_types.h"

namespace milvastrin {

using ObjectiveFunction = std::function<double(const TVector&)>;

// Varies X[Lb..Ub]; X is the start on entry and the best point on exit.
// Error code 0, or -1 when the iteration limit was reached.
void MinimizeSimplex(const ObjectiveFunction& Func, int32_t Lb, int32_t Ub, TVector& X,
                     int32_t MaxIter, double Tol, double& Fmin);

}  // namespace milvastrin
