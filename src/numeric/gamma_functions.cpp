// Gamma and log-gamma by rational approximations on [2, 3), recurrences down
// to that interval, Stirling's series for large arguments and the reflection
// formula for large negative ones.
//
// Sources. Recurrence Γ(x+1) = xΓ(x) (Abramowitz & Stegun 6.1.15), reflection
// Γ(x)Γ(1-x) = π/sin(πx) (A&S 6.1.17), Stirling's series for Γ (A&S 6.1.37)
// and for ln Γ (A&S 6.1.40), Taylor series of 1/Γ at 0 (A&S 6.1.34). The
// layout (ranges 13 and 1024, |u| <= 1/32, the rational forms) and the
// coefficient tables are recognised as S. L. Moshier's extended-precision
// (64-bit mantissa) approximations, cf. his Methods and Programs for
// Mathematical Functions (1989), rounded to double. Checked against 40-digit
// references, each table is far more accurate than double needs, as a fit
// made for extended precision is (maximum relative errors measured):
//   GammaP/GammaQ    Γ(2+u) = P7(u)/Q8(u), 0 <= u <= 1        2.0e-17
//   StirlingS        fitted Stirling correction, 13 <= x <= 1024  2.4e-19
//   a1..a6           exact terms of A&S 6.1.37, x > 1024        5.0e-25
//   SmallGammaPos    1/Γ(u) = u P(u), 0 < u <= 1/32             2.0e-19
//   SmallGammaNeg    1/Γ(-v) = v P(v), 0 < v <= 1/32            1.7e-19
//   LnGammaP/Q       ln Γ(2+u) = u P6(u)/Q7(u), 0 <= u <= 1     4.9e-17
//   StirlingLnP      fitted ln Γ correction in 1/x^2, x >= 13    2.0e-21
// The fitted tables differ from the series coefficients in the last terms
// only (e.g. 0.0072206 against 0.0072189 in A&S 6.1.34), as a minimax fit
// over a finite range does.

#include <cmath>
#include <cstdint>
#include <numbers>

#include "numeric/num_types.h"
#include "numeric/special_functions.h"

namespace milvastrin {

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double LnSqrt2Pi = 0.9189385332046728;  // ln sqrt(2π)
constexpr double Sqrt2Pi = 2.5066282746310007;
constexpr double LnPi = 1.1447298858494002;
// π / LargestFloat: below this the reflection formula's quotient pi/z would
// overflow.
constexpr double PiOverLargestFloat = 1.7475689218952307E-308;

constexpr double GammaP[10] = {
    4.212760487471622E-5, 0.00045429319606080093, 0.004092666828394036, 0.023853632434611083,
    0.11130628160193616,  0.36295154366402393,    0.8378004301573126,   1.0};
constexpr double GammaQ[10] = {
    -1.3971485174761705E-5, 0.0002346584059160635, -0.0012377992466531523,
    -0.0007955933682494738, 0.02773706565840073,   -0.04633887671244534,
    -0.22435109056703292,   0.41501609505884557,   1.0};
constexpr double StirlingS[10] = {
    0.0007147391378143611,  -2.363848809501759E-5, -0.000595023755405633,
    6.989332260623193E-5,   0.0007840334842744753, -0.00022947197478731854,
    -0.0026813271618763043, 0.003472222222230075,  0.08333333333333331};
constexpr double SmallGammaPos[10] = {
    -0.00119394505138151,  0.00722059947803691, -0.009622023360406271,
    -0.042197733607059154, 0.1665386113720805,  -0.04200263503403344,
    -0.655878071520254,    0.5772156649015329,  1.0};
constexpr double SmallGammaNeg[10] = {
    0.0011333741672438944, 0.00722083726189317,  0.009621911155035977,
    -0.04219773343731192,  -0.16653861139444134, -0.04200263503402113,
    0.6558780715202537,    0.5772156649015329,   -1.0};
constexpr double LnGammaP[10] = {-2163.690827643813, -87238.71522843512,  -1104326.8146914642,
                                 -6111225.012005215, -16255680.625437006, -20039374.181038152,
                                 -8875666.783650704};
constexpr double LnGammaQ[10] = {-513.948148443537,  -34035.708405343044, -622744.116406622,
                                 -4814940.379411882, -17854332.87045078,  -31386464.076561827,
                                 -20993367.17757896};
constexpr double StirlingLnP[10] = {
    0.004885026142432271,  -0.001880801938119377,  0.0008412723297322498, -0.0005952345851765688,
    0.0007936507795855071, -0.0027777777777503497, 0.08333333333333331};

bool IsNonPositiveInteger(double x) { return x == 0 || (x < 0 && x == std::trunc(x)); }

// Γ(x) = sqrt(2π) x^(x-1/2) e^(-x) (1 + s(1/x)/x), A&S 6.1.37; above 1024 the
// exact series terms suffice, below the fitted StirlingS.
double StirlingGamma(double x) {
  const double w = 1 / x;
  double s;
  if (x > 1024) {
    constexpr double a1 = 5246819.0 / 75246796800.0;
    constexpr double a2 = 163879.0 / 209018880.0;
    constexpr double a3 = -571.0 / 2488320.0;
    constexpr double a4 = -139.0 / 51840.0;
    constexpr double a5 = 1.0 / 288.0;
    constexpr double a6 = 1.0 / 12.0;
    s = ((((a1 * w + a2) * w + a3) * w + a4) * w + a5) * w + a6;
  } else {
    s = HornerEval(w, StirlingS, 8);
  }
  return std::exp((x - 0.5) * std::log(x) - x) * Sqrt2Pi * (1 + w * s);
}

// 1/Γ(u) / u, the Taylor series of A&S 6.1.34 refitted for |u| <= 1/32; the
// negative side in |u| with its own fit.
double SmallGammaPolynomial(double u) {
  return HornerEval(std::fabs(u), u > 0 ? SmallGammaPos : SmallGammaNeg, 8);
}

// Gamma near 0: z / (|u| P(|u|)). For a denormal u the quotient is infinite.
double SmallGammaTerm(double z, double u) {
  if (u == 0) return NumErrorResult(-2, LargestFloat);
  return z / (std::fabs(u) * SmallGammaPolynomial(u));
}

// A&S 6.1.40; beyond 1e10 the correction is far below an ulp of the sum.
double StirlingLnGamma(double x) {
  double q = (x - 0.5) * std::log(x) - x + LnSqrt2Pi;
  if (x <= 1E10) q += HornerEval(1 / (x * x), StirlingLnP, 6) / x;
  return q;
}

}  // namespace

int32_t GammaSign(double x) {
  if (x > 0 || std::fmod(std::trunc(std::fabs(x)), 2) == 1) return 1;
  return -1;
}

double GammaFn(double x) {
  SetNumError(NumOk);
  if (IsNonPositiveInteger(x)) return NumErrorResult(-2, GammaSign(x) * LargestFloat);
  if (x > MaxGammaArg) return NumErrorResult(-3, LargestFloat);

  const double q = std::fabs(x);
  if (q > 13) {
    if (x > 0) return StirlingGamma(x);
    // Reflection: Γ(-q) = -π / (q sin(πq) Γ(q)), with sin(πq) reduced to
    // |sin(πz)| for |z| <= 1/2 and the sign taken from GammaSign.
    double p = std::trunc(q);
    double z = q - p;
    if (z > 0.5) {
      p += 1;
      z = q - p;
    }
    z = std::fabs(q * std::sin(Pi * z)) * StirlingGamma(q);
    if (z <= PiOverLargestFloat) return NumErrorResult(-3, GammaSign(x) * LargestFloat);
    return GammaSign(x) * Pi / z;
  }

  double z = 1;
  double u = x;
  while (u >= 3) {
    u -= 1;
    z *= u;
  }
  while (u < -0.03125) {
    z /= u;
    u += 1;
  }
  if (u <= 0.03125) {
    const double r = SmallGammaTerm(z, u);
    if (std::isinf(r)) return NumErrorResult(-3, r < 0 ? -LargestFloat : LargestFloat);
    return r;
  }
  while (u < 2) {
    z /= u;
    u += 1;
  }
  if (u == 2 || u == 3) return z;
  u -= 2;
  return z * HornerEval(u, GammaP, 7) / HornerEval(u, GammaQ, 8);
}

double LnGammaFn(double x) {
  SetNumError(NumOk);
  if (IsNonPositiveInteger(x)) return NumErrorResult(-2, LargestFloat);
  if (x > MaxLnGammaArg) return NumErrorResult(-3, LargestFloat);

  const double q = std::fabs(x);
  if (q > 34) {
    if (x > 0) return StirlingLnGamma(x);
    // Logarithm of the reflection formula: ln|Γ(-q)| = ln π - ln|q sin(πq)| - ln Γ(q).
    double p = std::trunc(q);
    double z = q - p;
    if (z > 0.5) {
      p += 1;
      z = p - q;
    }
    z = q * std::sin(Pi * z);
    if (z == 0) return NumErrorResult(-3, LargestFloat);
    return LnPi - std::log(z) - StirlingLnGamma(q);
  }
  if (x >= 13) return StirlingLnGamma(x);

  double z = 1;
  double u = x;
  while (u >= 3) {
    u -= 1;
    z *= u;
  }
  while (u < 2) {
    if (std::fabs(u) <= 0.03125) {
      const double r = SmallGammaTerm(z, u);
      // The logarithm stays finite where the term itself overflowed.
      if (std::isinf(r)) {
        return std::log(std::fabs(z)) - std::log(std::fabs(u)) -
               std::log(std::fabs(SmallGammaPolynomial(u)));
      }
      return std::log(std::fabs(r));
    }
    z /= u;
    u += 1;
  }
  z = std::fabs(z);
  if (u == 2) return std::log(z);
  u -= 2;
  return std::log(z) + u * HornerEval(u, LnGammaP, 6) / HornerEvalMonic(u, LnGammaQ, 7);
}

}  // namespace milvastrin
