#pragma once
// The normal quantile behind the probit scale, from the regularized
// incomplete gamma function, in extended precision.

#include "model/extended.h"

namespace milvastrin {

Extended LnGammaHalf(int n);             // ln Γ(n/2), n ≥ 1
Extended GammaQHalf(int n, Extended x);  // Q(n/2, x)
Extended UpperNormalTail(Extended x);    // P(Z > x)
// z with P(Z > z) = p; +∞ for p ≤ 0, −∞ for p ≥ 1. Within about 1e-18 of 0
// or 1 a Newton step may take the logarithm of a non-positive number, which
// raises the floating-point trap.
Extended UpperNormalQuantile(Extended p);

}  // namespace milvastrin
