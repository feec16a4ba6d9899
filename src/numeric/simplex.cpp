/*
 * Dispatches to the template iteration: three varied parameters get the fixed-size instance, any
 * other count the generic one, with the same results.
 */
#include "numeric/simplex.h"

#include "numeric/simplex_steps.h"

namespace milvastrin {

void MinimizeSimplex(const ObjectiveFunction& Func, int32_t Lb, int32_t Ub, TVector& X,
                     int32_t MaxIter, double Tol, double& Fmin) {
  if (Ub - Lb + 1 == 3)
    MinimizeSimplexSteps<3>(Func, Lb, Ub, X, MaxIter, Tol, Fmin);
  else
    MinimizeSimplexSteps<0>(Func, Lb, Ub, X, MaxIter, Tol, Fmin);
}

}  // namespace milvastrin
