/*
 * Fits a Hill curve to a compound's used points by simplex minimization, sending the
 * four-parameter model to its own estimator. It stores the sampled curve and parameters in the
 * record and inverts the curve at the target response to get the IC50. Doses are transformed and
 * shifted to be non-negative before the fit. The same shift and parameter limit go to the
 * bootstrap, and the shift is undone for the IC50.
 */
#include <algorithm>
#include <array>

#include "analysis/bootstrap.h"
#include "analysis/hill_fit_setup.h"
#include "analysis/ic50.h"
#include "analysis/scales.h"
#include "numeric/float_trap.h"
#include "numeric/hill_model.h"
#include "numeric/linear_fit.h"

namespace milvastrin {

Extended EstimateIC50Nonlinear(CompoundResult& record, DoseScale xScale,
                               const AnalysisContext& context, CurveModel model,
                               const CurveParameterValues& held) {
  if (model == CurveModel::Hill4) return EstimateIC50Hill4(record, xScale, context, held);
  record.MethodUsed = static_cast<int32_t>(CalcMethod::NonlinearRegression);
  SetMinimizer(MinimizerSimplex);

  int n = 0;
  for (size_t p = 0; p < record.Points.size(); ++p)
    if (record.PointUsed[p]) ++n;
  TVector X, Y, Ycalc, B;
  TMatrix V;
  // Vectors are 1-based, so index 0 is unused.
  AllocVector(X, n + 1);
  AllocVector(Y, n + 1);
  AllocVector(Ycalc, n + 1);
  int j = 0;
  for (size_t p = 0; p < record.Points.size(); ++p) {
    if (!record.PointUsed[p]) continue;
    ++j;
    X[j] = static_cast<double>(DoseTransform(xScale, record.Points[p].Concentration));
    // Raw inhibition, with no response transform, unlike the dose.
    Y[j] = static_cast<double>(record.Points[p].Inhibition);
  }
  // Cleared first so that a failure leaves no curve from an earlier fit in the record.
  record.CurveX.fill(0);
  record.CurveY.fill(0);
  record.CurveFitted = false;

  // Shift the doses so that none is negative (logarithms of doses below 1).
  double smallest = 0;
  for (j = 1; j <= n; ++j) smallest = j == 1 ? X[j] : std::min(smallest, X[j]);
  // Example: transformed doses −2, −1, 0 shift by 2 to 0, 1, 2.
  const Extended shift = smallest < 0 ? -smallest : 0;
  for (j = 1; j <= n; ++j) X[j] = static_cast<double>(X[j] + shift);

  const double paramTwoHigh = HillParamTwoHigh(xScale, X, n);
  SetHillFitOptions(paramTwoHigh);
  AllocVector(B, GetFitParamLimit() - 1);
  AllocMatrix(V, 9, 9);
  double largestY = 0;
  for (j = 1; j <= n; ++j) largestY = std::max(largestY, Y[j]);
  // Start with bottom 0 and top at the largest response; B[3] is the slope tested after the fit.
  B[0] = 0;
  B[1] = largestY;
  B[2] = 1;
  B[3] = 1;

  const auto fail = [&] {
    ReportMessage(context, MessageKind::Error, "Nonlinear regression failed for " + record.Name);
    record.CILow = 0;
    record.CIHigh = 0;
    return Extended{0};
  };

  // A trap in the fit, its curve or the IC50 ends this compound's estimate,
  // not the run.
  try {
    FitHill(1, n, false, X, Y, kHillMaxIter, kHillTolerance, B, V);
    if (GetNumError() != NumOk) return fail();

    double highest = 0;
    for (j = 1; j <= n; ++j) highest = std::max(highest, X[j]);
    // The curve is stored whole or not at all.
    std::array<Extended, kCurvePoints> curveX{};
    std::array<Extended, kCurvePoints> curveY{};
    for (int k = 0; k < kCurvePoints; ++k) {
      // Evenly spaced from 0 to the highest shifted dose.
      const double x = 0 + ((highest - 0) * k) / (kCurvePoints - 1);
      curveX[k] = x;
      curveY[k] = HillModelValue(x, B);
    }
    record.CurveX = curveX;
    record.CurveY = curveY;
    record.CurveFitted = true;
    record.CurveParams = {B[0], B[1], B[2], B[3]};
    record.CurveShift = shift;
    for (j = 1; j <= n; ++j) Ycalc[j] = HillModelValue(X[j], B);

    // R² is computed only for a slope above the threshold, otherwise reported as 0.
    if (B[3] > kSmallestAcceptedSlope) {
      TFitQuality Q;
      ComputeFitQuality(1, n, HillFirstPar(), Y, Ycalc, V, HillLastPar, Q);
      record.FitR2 = Q.R2;
    } else {
      record.FitR2 = 0;
    }

    if (record.ICType == 0) {
      record.TargetY = 50;
    } else {
      const Extended low = std::min(B[0], B[1]);
      const Extended high = std::max(B[0], B[1]);
      // Midway between the fitted plateaus, e.g. 10 and 70 give 40; ICType 0 keeps an absolute 50.
      record.TargetY = low + (high - low) / 2;
    }
    record.ResponseLevel = record.TargetY;
    record.Imax = std::max(B[0], B[1]);
    record.Bottom = B[0];

    // The curve must cross the level: its bottom (0 without one) below, its top above.
    if (!(B[3] > kSmallestAcceptedSlope) || B[1] <= record.TargetY || B[0] >= record.TargetY)
      return fail();

    // X50 is on the shifted scale, so the shift comes off before the inverse transform.
    record.X50 = HillDoseAtLevel(B, record.TargetY);
    // Before the bootstrap, so that an IC50 past the range fails alone.
    const Extended ic50 = InverseDoseTransform(xScale, record.X50 - shift);
    BootstrapCI(CalcMethod::NonlinearRegression, X, Y, Ycalc, n, record, xScale, shift,
                paramTwoHigh, context);
    return ic50;
  } catch (const FloatingPointError&) {
    return fail();
  }
}

}  // namespace milvastrin
