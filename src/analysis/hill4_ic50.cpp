/*
 * Fits the four-parameter dose-response curve to a compound's used points and turns it into the
 * record's curve table, IC50 and confidence interval. The points go to FitDoseCurve within
 * PlateHill4Bounds, with held parameters fixed. The fitted curve is then sampled on the graph's
 * dose scale, the dose at the target level is found, and a Wald interval is added when the fit
 * gives one. Every path that returns 0 zeroes the interval.
 */
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "analysis/dose_curve_fit.h"
#include "analysis/ic50.h"
#include "analysis/scales.h"
#include "numeric/float_trap.h"

namespace milvastrin {

std::string IC50BeyondText(IC50Beyond beyond) {
  switch (beyond) {
    case IC50Beyond::Highest:
      return "IC50 > highest dose";
    case IC50Beyond::Lowest:
      return "IC50 < lowest dose";
    case IC50Beyond::None:
      break;
  }
  return {};
}

Extended EstimateIC50Hill4(CompoundResult& record, DoseScale xScale, const AnalysisContext& context,
                           const CurveParameterValues& held) {
  // The method and an empty curve are set before fitting, so a failed estimate leaves no curve
  // from an earlier estimate in the record.
  record.MethodUsed = static_cast<int32_t>(CalcMethod::NonlinearRegression);
  record.CurveX.fill(0);
  record.CurveY.fill(0);
  record.CurveFitted = false;

  std::vector<double> doses;
  std::vector<double> responses;
  for (size_t p = 0; p < record.Points.size(); ++p) {
    if (!record.PointUsed[p]) continue;
    doses.push_back(static_cast<double>(record.Points[p].Concentration));
    const ResponsePoint& point = record.Points[p];
    // The unclamped inhibition is used when present, so values beyond the clamp still shape the
    // fit.
    responses.push_back(static_cast<double>(point.Unclamped.value_or(point.Inhibition)));
  }
  const int n = static_cast<int>(doses.size());

  // The shared failure path: an error message, a zeroed interval and an IC50 of 0.
  const auto fail = [&] {
    ReportMessage(context, MessageKind::Error, "Nonlinear regression failed for " + record.Name);
    record.CILow = 0;
    record.CIHigh = 0;
    return Extended{0};
  };

  // Four parameters need a fifth point for a residual degree of freedom.
  if (n < 5) return fail();
  DoseCurveBounds bounds = PlateHill4Bounds(doses);
  // Held parameters narrow the bounds before the fit; the fit's Free flags report them back into
  // Held below.
  HoldParameters(bounds, held);
  const DoseCurveFit fit = FitDoseCurve(doses, responses, bounds);
  if (!fit.Ok) return fail();

  // A trap in the graph's transform or the IC50 ends this compound's estimate, not the run.
  try {
    // The curve is stored on the graph's dose scale, shifted as the doses are
    // so that none is negative, from 0 to the highest dose.
    Extended smallest = 0;
    Extended highest = 0;
    for (int j = 1; j <= n; ++j) {
      const Extended x = DoseTransform(xScale, doses[static_cast<size_t>(j - 1)]);
      smallest = j == 1 ? x : std::min(smallest, x);
    }
    // Example: transformed doses −2, 0 and 1 give a shift of 2, so the graph runs from 0 to 3.
    const Extended shift = smallest < 0 ? -smallest : 0;
    for (const double dose : doses)
      highest = std::max(
          highest, static_cast<Extended>(static_cast<double>(DoseTransform(xScale, dose) + shift)));
    std::array<Extended, kCurvePoints> curveX{};
    std::array<Extended, kCurvePoints> curveY{};
    for (int k = 0; k < kCurvePoints; ++k) {
      // The kCurvePoints x values are evenly spaced from 0 to the highest shifted dose, and each
      // is mapped back to a dose to evaluate the curve.
      const Extended x = highest * k / (kCurvePoints - 1);
      curveX[k] = x;
      const Extended dose =
          xScale == DoseScale::Linear ? x : InverseDoseTransform(xScale, x - shift);
      curveY[k] = DoseCurveValue(fit.Curve, static_cast<double>(dose));
    }
    record.CurveX = curveX;
    record.CurveY = curveY;
    record.CurveFitted = true;
    record.CurveParams = {fit.Curve.Bottom, fit.Curve.Top, fit.Curve.EC50, fit.Curve.Slope};
    record.CurveShift = 0;

    Hill4Result& extras = record.Hill4;
    extras.Fitted = true;
    extras.RSS = fit.RSS;
    extras.Sigma = fit.Sigma;
    extras.Df = fit.Df;
    if (fit.SE)
      extras.SE = std::array<Extended, 4>{(*fit.SE)[0], (*fit.SE)[1], (*fit.SE)[2], (*fit.SE)[3]};
    for (size_t j = 0; j < extras.Held.size(); ++j) extras.Held[j] = !fit.Free[j];
    record.FitR2 = fit.R2;

    const DoseCurve& c = fit.Curve;
    // ICType 0 targets an absolute 50; any other ICType targets the midpoint of the fitted
    // plateaus, e.g. Bottom 20 and Top 100 give 60.
    record.TargetY = record.ICType == 0 ? 50 : (c.Bottom + c.Top) / 2;
    record.ResponseLevel = record.TargetY;
    record.Imax = std::max(c.Bottom, c.Top);
    record.Bottom = c.Bottom;

    const CurveLevelDose level =
        DoseAtLevel(c, static_cast<double>(record.TargetY), doses, StepSlope(bounds));
    // When the curve has no crossing within the search range, the side is recorded and reported
    // and the result is 0.
    if (!level.Dose) {
      extras.Beyond = level.Beyond;
      ReportMessage(context, MessageKind::Warning,
                    IC50BeyondText(level.Beyond) + " for " + record.Name);
      record.CILow = 0;
      record.CIHigh = 0;
      return 0;
    }
    if (level.Between)
      extras.Between = std::array<Extended, 2>{(*level.Between)[0], (*level.Between)[1]};
    const Extended ic50 = *level.Dose;
    // X50 uses the graph's scale and shift, matching CurveX; the returned IC50 is the dose itself.
    record.X50 = DoseTransform(xScale, ic50) + shift;
    // A step has no interval: the data only say between which doses it lies.
    const std::optional<std::array<double, 2>> interval =
        level.Between
            ? std::nullopt
            : LevelDoseInterval(fit, static_cast<double>(record.TargetY), record.ICType != 0);
    if (interval) {
      const Extended lowX = DoseTransform(xScale, (*interval)[0]) + shift;
      const Extended highX = DoseTransform(xScale, (*interval)[1]) + shift;
      record.CILowX = lowX;
      record.CIHighX = highX;
      record.CILow = (*interval)[0];
      record.CIHigh = (*interval)[1];
      extras.Interval = CIMethod::WaldLogT;
    } else {
      ReportMessage(
          context, MessageKind::Warning,
          "No 95% CI for the IC50 of " + record.Name +
              (level.Between ? ": the curve is a step." : ": the fit gives no standard error."));
      record.CILow = 0;
      record.CIHigh = 0;
    }
    return ic50;
  } catch (const FloatingPointError&) {
    return fail();
  }
}

}  // namespace milvastrin
