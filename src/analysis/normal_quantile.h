#pragma once
// The normal quantile behind the probit scale, from the regularized
// incomplete gamma function, in extended precision.

#include "model/extended.h"

namespace milvastrin {

Extended LnGammaHalf(int n);             // ln Γ(n/2), n ≥ 1
Extended GammaQHalf(int n, Extended x);  // Q(n/2, x)
Extended UpperNormalTail(Extended x);    // P(Z > x)
Extended UpperNormalQuantile(Extended p);  // z with P(Z > z) = p; +∞ for p ≤ 0, −∞ for p ≥ 1

}  // namespace milvastrin
