#pragma once
// Scalar functions that report domain errors, poles, overflow and underflow
// through the library error code and hand back a substitute result.

#include <cstdint>

#include "numeric/num_types.h"
#include "numeric/power.h"

namespace milvastrin {

// Γ(x) overflows a double just above the first, ln Γ(x) ≈ x (ln x - 1) just
// above the second.
inline constexpr double MaxGammaArg = 171.624376956302;
inline constexpr double MaxLnGammaArg = 2.556348E+305;

double SafeExp(double x);
double SafeLn(double x);

// c0·x^N + c1·x^(N−1) + … + cN, table read from entry 0.
double HornerEval(double x, const double* table, int32_t N);
// x^N + c0·x^(N−1) + … + c(N−1).
double HornerEvalMonic(double x, const double* table, int32_t N);

int32_t GammaSign(double x);
double GammaFn(double x);
double LnGammaFn(double x);
double IncompleteBeta(double a, double b, double x);
double InverseIncompleteBeta(double a, double b, double y);
double InverseNormal(double p);
// P(F > f) for F with d1 and d2 degrees of freedom:
// I_{d2 / (d2 + d1 f)}(d2 / 2, d1 / 2).
double FUpperTail(double f, double d1, double d2);
double StudentQuantile(int32_t Nu, double p);

}  // namespace milvastrin
