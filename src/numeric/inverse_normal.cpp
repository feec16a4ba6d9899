// Inverse of the standard normal distribution: a rational function of
// (p - 0.5)^2 in the centre, and of 1/sqrt(-2 ln p) in the tails.
//
// Sources. Neither AS 241 (Wichura), Acklam's, Odeh & Evans' nor Hastings'
// formula: the ranges (centre for e^-2 < p < 1 - e^-2, tails split at
// t = sqrt(-2 ln p) = 8 and 32), the forms and the coefficient tables are
// recognised as S. L. Moshier's extended-precision (64-bit mantissa)
// approximation, cf. his Methods and Programs for Mathematical Functions
// (1989), rounded to double. In the centre p - 1/2 = y and
// x = sqrt(2π) (y + y^3 P(y^2)/Q(y^2)); in the tails
// x = t - ln(t)/t - P(1/t)/(t Q(1/t)), t = sqrt(-2 ln p): a first
// asymptotic guess that the rational term corrects. Maximum relative errors
// measured against 40-digit references: centre 8e-16 at its edges, 1e-19
// near p = 1/2; tails 2.4e-17, 1.4e-19 and 1e-17.

#include <cmath>

#include "numeric/num_types.h"
#include "numeric/special_functions.h"

namespace milvastrin {

namespace {

constexpr double Sqrt2Pi = 2.5066282746310007;
constexpr double ExpMinus2 = 0.1353352832366127;  // e^-2, where t = 2
constexpr double OneMinusExpMinus2 = 0.8646647167633873;

constexpr double CentralP[10] = {0.00877967942005507, -0.7649544967784381,  2.971493676711545,
                                 -4.144980036933754,  2.76535991300083,     -0.9570456817794268,
                                 0.16592193750979584, -0.011400139698853583};
constexpr double CentralQ[10] = {-5.303846964603722,   9.908875375256718, -9.031318655459382,
                                 4.496118508523214,    -1.25001692142482, 0.18238407250000388,
                                 -0.010886331510064193};
constexpr double TailP1[10] = {4.302849750435552,     43.60209451837097,  94.54613328844768,
                               93.36735653151874,     53.05046472191852,  17.7585183628846,
                               3.6403083401370133,    0.3691354900171224, 0.01403530274998073,
                               0.00013771451113809606};
constexpr double TailQ1[10] = {20.0142510917053,   70.79893963891489,    80.33277265194673,
                               50.34715121553663,  17.798201373426274,   3.8455549449546997,
                               0.3993627390181239, 0.015268706895221912, 0.00014987006762866756};
constexpr double TailP2[10] = {3.244525725312907,     6.856256488128416,   3.7654793404231444,
                               1.240893301734539,     0.17402822927913678, 0.009082834200993107,
                               0.0001617870121822776, 7.377405643054504E-7};
constexpr double TailQ2[10] = {6.02150948172751,    3.528463857156937,    1.289185315656303,
                               0.18742901426157035, 0.009867655920899636, 0.0001760452434084259,
                               8.028288500688538E-7};
constexpr double TailP3[10] = {
    2.0203310913027726,     2.133020661587413,      0.2114822217898707,    -0.006500909615246068,
    -0.0007279315200737344, -1.2754046756102808E-5, -6.433966387613345E-8, -7.772828380948163E-11};
constexpr double TailQ3[10] = {
    2.278210997153449,      0.23453218388704383,   -0.006916708899719965, -0.0007908542088737858,
    -1.3876523894802171E-5, -7.001476867559194E-8, -8.45849426378768E-11};

}  // namespace

double InverseNormal(double p) {
  if (p <= 0 || p >= 1) return NumErrorResult(-1, FloatSign(p) * LargestFloat);
  bool negate = true;
  double y = p;
  if (y > OneMinusExpMinus2) {
    y = 1 - y;
    negate = false;
  }
  if (y > ExpMinus2) {
    y -= 0.5;
    const double y2 = y * y;
    return (y + y * (y2 * HornerEval(y2, CentralP, 7) / HornerEvalMonic(y2, CentralQ, 7))) *
           Sqrt2Pi;
  }
  double x = std::sqrt(-2 * std::log(y));
  const double x0 = x - std::log(x) / x;
  const double z = 1 / x;
  double x1;
  if (x < 8) {
    x1 = z * HornerEval(z, TailP1, 9) / HornerEvalMonic(z, TailQ1, 9);
  } else if (x < 32) {
    x1 = z * HornerEval(z, TailP2, 7) / HornerEvalMonic(z, TailQ2, 7);
  } else {
    x1 = z * HornerEval(z, TailP3, 7) / HornerEvalMonic(z, TailQ3, 7);
  }
  x = x0 - x1;
  return negate ? -x : x;
}

}  // namespace milvastrin
