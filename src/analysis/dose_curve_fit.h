#pragma once
// The four-parameter dose-response curve on the dose itself,
// Y = B0 + (B1 − B0) / (1 + (B2 / d)^B3), fitted to the least-squares optimum
// within bounds: several deterministic starts, each polished by a bounded
// trust-region least squares, the best kept. Without a bottom B0 is held at
// its lower bound.

#include <array>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "model/hill4_result.h"

namespace milvastrin {

struct DoseCurve {
  double Bottom = 0;  // B0, the response at dose 0
  double Top = 0;     // B1, the response at an infinite dose
  double EC50 = 0;    // B2
  double Slope = 0;   // B3
};

// A parameter whose low and high bounds are equal is held there (fixed):
// it is not fitted and has no standard error.
struct DoseCurveBounds {
  double BottomLow = 0, BottomHigh = 0;
  double TopLow = 0, TopHigh = 0;
  double EC50Low = 0, EC50High = 0;
  double SlopeLow = 0.1, SlopeHigh = 20;
  bool WithBottom = true;
};

struct DoseCurveFit {
  bool Ok = false;
  DoseCurve Curve;
  double RSS = 0;
  int N = 0;
  int Df = 0;  // N − fitted parameters
  // Which of bottom, top, EC50 and slope were fitted (the others held).
  std::array<bool, 4> Free{true, true, true, true};
  double Sigma = 0;  // √(RSS / Df), 0 without degrees of freedom
  double R2 = 0;
  // Standard errors from the Jacobian at the optimum (bottom, top, EC50,
  // slope; 0 for a held one); none when Df < 1 or JᵀJ is singular.
  std::optional<std::array<double, 4>> SE;
  // Standard error of ln EC50, for intervals on the log scale.
  double SELogEC50 = 0;
  // σ² (JᵀJ)⁻¹ of (bottom, top, ln EC50, slope), row-major, with SE; the
  // bottom's row and column 0 when held.
  std::optional<std::array<double, 16>> Covariance;
};

// The four parameters by kind, in the order of DoseCurveFit::SE.
enum class CurveParameter { Bottom, Top, EC50, Slope };
inline constexpr std::array<const char*, 4> kCurveParameterNames{"bottom", "top", "ec50", "slope"};

// Holds the given parameters at their values (an EC50 or slope must be > 0).
void HoldParameters(DoseCurveBounds& bounds, const CurveParameterValues& held);

// The best bottom and top within the bounds for a given EC50 and slope (a
// bounded linear least squares) and the sum of squares there; none when the
// data cannot be fitted (see FitDoseCurve).
std::optional<DoseCurveFit> FitPlateaus(std::span<const double> doses,
                                        std::span<const double> responses,
                                        const DoseCurveBounds& bounds, double ec50, double slope);

// Bounds of the plate's four-parameter fit of percent inhibitions: bottom
// −100..100, top 0..200, EC50 a thousandth of the lowest to a thousand times
// the highest positive dose, slope 0.1..20.
DoseCurveBounds PlateHill4Bounds(std::span<const double> doses);

double DoseCurveValue(const DoseCurve& curve, double dose);

// Doses ≥ 0 with at least two distinct positive ones; the fit fails (Ok
// false) otherwise. Extra starts (a previous fit) are polished with the others.
DoseCurveFit FitDoseCurve(std::span<const double> doses, std::span<const double> responses,
                          const DoseCurveBounds& bounds,
                          std::span<const DoseCurve> extraStarts = {});

// A refit near a known curve (the bootstrap's): polished from that curve and
// from the best point of the start grid only.
DoseCurveFit RefitDoseCurve(std::span<const double> doses, std::span<const double> responses,
                            const DoseCurveBounds& bounds, const DoseCurve& near);

// The 95 % interval of the dose where the fitted curve crosses level:
// exp(ln x ± t(Df, 0.975) · SE(ln x)), SE by the delta method from the
// covariance. A relative level (halfway between bottom and top) moves with
// the curve, which leaves ln x = ln EC50. None without a covariance, without
// a crossing, or when the limits are not finite.
std::optional<std::array<double, 2>> LevelDoseInterval(const DoseCurveFit& fit, double level,
                                                       bool relativeLevel);

// Where the curve crosses a level, judged against the tested positive doses.
struct CurveLevelDose {
  std::optional<double> Dose;  // none when Beyond is set
  IC50Beyond Beyond = IC50Beyond::None;
  // A slope on its upper bound makes the curve a step: the crossing lies
  // somewhere between these two tested doses.
  std::optional<std::array<double, 2>> Between;
};

// No dose when the curve does not cross the level between a tenth of the
// lowest and ten times the highest tested dose. The side then follows where
// the curve lies against the level over the tested doses, never the sign of
// its slope: below it at every tested dose is Highest (not yet reached),
// above it at every tested dose Lowest (already passed). A step (the slope on
// slopeHigh, where the fit puts it when the data cannot tell a steeper curve)
// crossing outside the tested doses counts as beyond them too.
CurveLevelDose DoseAtLevel(const DoseCurve& curve, double level, std::span<const double> doses,
                           double slopeHigh);

// The slope of a step for DoseAtLevel: the upper bound when the slope is
// fitted; a held slope (--fix slope=...) is never a step.
inline double StepSlope(const DoseCurveBounds& bounds) {
  return bounds.SlopeLow < bounds.SlopeHigh ? bounds.SlopeHigh
                                            : std::numeric_limits<double>::infinity();
}

}  // namespace milvastrin
