#pragma once
// The growth-rate inhibition curve GR(c) = GRinf + (1 − GRinf) / (1 + (c /
// GEC50)^hGR) fitted to a compound's GR values, and the F-test that decides
// whether it describes them better than a flat line.

#include <optional>
#include <span>

namespace milvastrin {

struct GRSigmoid {
  double GRinf = 0;
  double GEC50 = 0;
  double HGR = 0;
  double SumOfSquares = 0;
};

// The bounds of the fit: GRinf −1..1, hGR 0.1..5, GEC50 from a hundredth of
// the lowest to a hundred times the highest dose.
inline constexpr double kGRinfLow = -1;
inline constexpr double kGRinfHigh = 1;
inline constexpr double kHGRLow = 0.1;
inline constexpr double kHGRHigh = 5;
inline constexpr double kGEC50Reach = 100;
// hGR reported for a flat curve.
inline constexpr double kFlatHGR = 0.01;
inline constexpr double kFTestLevel = 0.05;

double GRSigmoidValue(const GRSigmoid& curve, double dose);

// Least squares over the bounds: a grid of starts over log10 GEC50 and hGR
// (GRinf solved exactly for each), the best few refined by the bounded
// Levenberg-Marquardt of the numeric library. doses > 0; at least two
// distinct. nullopt with fewer than two points.
std::optional<GRSigmoid> FitGRSigmoid(std::span<const double> doses, std::span<const double> gr);

// P(F > f) of the F-test of the sigmoid (3 parameters) against a flat line (1)
// on n points; 1 when the sigmoid gains nothing, 0 when it fits exactly.
// n ≥ 4.
double SigmoidFTestP(double flatSumOfSquares, double sigmoidSumOfSquares, size_t n);

// The dose where the curve crosses GR = 0.5; none when GRinf ≥ 0.5.
std::optional<double> GRSigmoidDoseAtHalf(const GRSigmoid& curve);

}  // namespace milvastrin
