// Regularized incomplete beta function: a power series for small b x, else one
// of two continued fractions on the side of the mean where it converges fast.
//
// Sources. The scheme (series when b x <= 1 and x <= 0.95, the swap
// I_x(a,b) = 1 - I_(1-x)(b,a) above the mean a/(a+b), the choice between the
// fractions, the 3ε stopping test and the 2^52 rescaling) is that of
// S. L. Moshier, Methods and Programs for Mathematical Functions (1989).
// The fractions are evaluated by the forward three-term recurrence of the
// convergents' numerators and denominators (Wallis), not by Lentz's method:
// both are rescaled by ε or 2^52 when they grow or shrink too far.

#include <cmath>

#include "numeric/num_types.h"
#include "numeric/special_functions.h"

namespace milvastrin {

namespace {

constexpr double Big = 4503599627370496.0;  // 2^52 = 1/ε, the rescaling factor
constexpr double FractionThreshold = 3 * MachineEpsilon;
constexpr int FractionIterationLimit = 401;

// B_x(a,b) = x^a Σ (1-b)_n x^n / (n! (a+n)), n >= 0: (1-t)^(b-1) expanded by
// the binomial series and integrated term by term. It converges fast when
// b x is small; the sum is then multiplied by x^a / B(a,b).
double IncompleteBetaSeries(double a, double b, double x) {
  double u = (1 - b) * x;
  const double first = u / (a + 1);
  double v = first;
  double t = u;
  double s = 0;
  double n = 2;
  const double z = MachineEpsilon / a;
  while (std::fabs(v) > z) {
    u = (n - b) * x / n;
    t *= u;
    v = t / (a + n);
    s += v;
    n += 1;
  }
  s += first;
  s += 1 / a;
  u = a * std::log(x);
  if (a + b < MaxGammaArg && std::fabs(u) < MaxLog) {
    const double ratio = GammaFn(a + b) / (GammaFn(a) * GammaFn(b));
    return s * ratio * SafePower(x, a);
  }
  const double w = LnGammaFn(a + b) - LnGammaFn(a) - LnGammaFn(b) + u + std::log(s);
  if (w < MinLog) return 0;
  return std::exp(w);
}

// The two fractions share their recurrence and differ in the argument, the
// start of k2 and k6 and the direction in which those two move. Each step
// applies an odd partial numerator -u k1 k2/(k3 k4), then an even one
// u k5 k6/(k7 k8).
struct FractionTerms {
  double k1, k2, k3, k4, k5, k6, k7, k8;
  double k2Step, k6Step;
};

double IncompleteBetaFraction(double u, FractionTerms k) {
  double p2 = 0, q2 = 1, p1 = 1, q1 = 1;
  double approximation = 1;
  double r = 1;
  for (int i = 0; i < FractionIterationLimit; ++i) {
    double d = -(u * k.k1 * k.k2) / (k.k3 * k.k4);
    double p = p1 + d * p2;
    double q = q1 + d * q2;
    p2 = p1;
    p1 = p;
    q2 = q1;
    q1 = q;
    d = (u * k.k5 * k.k6) / (k.k7 * k.k8);
    p = p1 + d * p2;
    q = q1 + d * q2;
    p2 = p1;
    p1 = p;
    q2 = q1;
    q1 = q;
    if (q != 0) r = p / q;
    double change = 1;
    if (r != 0) {
      change = std::fabs((approximation - r) / r);
      approximation = r;
    }
    if (change < FractionThreshold) return approximation;
    k.k1 += 1;
    k.k2 += k.k2Step;
    k.k3 += 2;
    k.k4 += 2;
    k.k5 += 1;
    k.k6 += k.k6Step;
    k.k7 += 2;
    k.k8 += 2;
    if (std::fabs(q) + std::fabs(p) > Big) {
      p2 *= MachineEpsilon;
      p1 *= MachineEpsilon;
      q2 *= MachineEpsilon;
      q1 *= MachineEpsilon;
    }
    if (std::fabs(q) < MachineEpsilon || std::fabs(p) < MachineEpsilon) {
      p2 *= Big;
      p1 *= Big;
      q2 *= Big;
      q1 *= Big;
    }
  }
  return NumErrorResult(-6, approximation);
}

// A&S 26.5.8 (DLMF 8.17.22): I_x(a,b) = x^a (1-x)^b / (a B(a,b)) ·
// 1/(1+ d1/(1+ d2/(1+ …))), d(2m+1) = -(a+m)(a+b+m) x / ((a+2m)(a+2m+1)),
// d(2m) = m (b-m) x / ((a+2m-1)(a+2m)). Used below the mode (a-1)/(a+b-2).
double IncompleteBetaFraction1(double a, double b, double x) {
  return IncompleteBetaFraction(x, {a, a + b, a, a + 1, 1, b - 1, a + 1, a + 2, 1, -1});
}

// The same Gauss continued fraction for the hypergeometric function after
// Pfaff's transformation (A&S 15.3.5) to z = x/(1-x): I_x(a,b) =
// x^a (1-x)^(b-1) / (a B(a,b)) · 1/(1+ d1/(1+ …)) with
// d(2m+1) = -(a+m)(b-m-1) z / ((a+2m)(a+2m+1)),
// d(2m) = m (a+b+m-1) z / ((a+2m-1)(a+2m)); hence the division by 1-x.
double IncompleteBetaFraction2(double a, double b, double x) {
  return IncompleteBetaFraction(x / (1 - x), {a, b - 1, a, a + 1, 1, a + b, a + 1, a + 2, -1, 1});
}

}  // namespace

double IncompleteBeta(double a, double b, double x) {
  SetNumError(NumOk);
  if (a <= 0 || b <= 0 || x < 0) return NumErrorResult(-1, 0);
  if (x > 1) return NumErrorResult(-1, 1);
  if (x == 0 || x == 1) return x;
  if (b * x <= 1 && x <= 0.95) return IncompleteBetaSeries(a, b, x);

  double xc = 1 - x;
  bool swapped = false;
  if (x > a / (a + b)) {
    SwapFloats(a, b);
    SwapFloats(x, xc);
    swapped = true;
  }

  double t;
  if (swapped && b * x <= 1 && x <= 0.95) {
    t = IncompleteBetaSeries(a, b, x);
  } else {
    double y = x * (a + b - 2) - (a - 1);
    const double w =
        y < 0 ? IncompleteBetaFraction1(a, b, x) : IncompleteBetaFraction2(a, b, x) / xc;
    y = a * std::log(x);
    t = b * std::log(xc);
    if (a + b < MaxGammaArg && std::fabs(y) < MaxLog && std::fabs(t) < MaxLog) {
      t = SafePower(xc, b);
      t *= SafePower(x, a);
      t /= a;
      t *= w;
      const double gab = GammaFn(a + b);
      const double ga = GammaFn(a);
      const double gb = GammaFn(b);
      t *= gab / (ga * gb);
    } else {
      y = y + t + LnGammaFn(a + b) - LnGammaFn(a) - LnGammaFn(b) + std::log(w / a);
      t = y < MinLog ? 0 : std::exp(y);
    }
  }

  if (swapped) t = t <= MachineEpsilon ? 1 - MachineEpsilon : 1 - t;
  return t;
}

}  // namespace milvastrin
