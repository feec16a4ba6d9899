/*
 * Estimates an IC50 by interpolating between neighbouring doses whose transformed inhibition
 * crosses the 50 % level. The record is first marked as a two-point result with level 50 and no
 * line. The first qualifying pair gives the estimate; 0 means none qualified.
 */
#include <vector>

#include "analysis/ic50.h"
#include "analysis/scales.h"

namespace milvastrin {

Extended EstimateIC50TwoPoint(CompoundResult& record, DoseScale xScale, ResponseScale yScale,
                              int upperPercent, int lowerPercent) {
  record.ResponseLevel = 50;
  record.Intercept = 0;
  record.Slope = 0;
  record.MethodUsed = static_cast<int32_t>(CalcMethod::TwoPoint);

  std::vector<Extended> x;
  std::vector<Extended> y;
  for (const Triplet& dose : record.Doses) {
    // Only inhibitions strictly between 0 and 100 enter, so 0 % and 100 % never reach the
    // transforms. The kept doses stay in record order.
    if (dose.Inhibition > 0 && dose.Inhibition < 100) {
      x.push_back(dose.Concentration);
      y.push_back(ResponseTransform(yScale, dose.Inhibition));
    }
  }
  const size_t m = x.size();
  const Extended y50 = ResponseTransform(yScale, 50);
  const Extended yUp = ResponseTransform(yScale, upperPercent);
  const Extended yLow = ResponseTransform(yScale, lowerPercent);

  for (size_t i = 0; i + 1 < m; ++i) {
    // Inhibition must drop from above to below 50 going from dose i to i+1, so the doses must run
    // with inhibition falling. A point at exactly 50 does not match.
    const bool fallsThrough50 = y[i] > y50 && y[i + 1] < y50;
    // A pair with both points strictly inside the threshold band is too flat
    // to interpolate.
    const bool leavesBand = y[i] >= yUp || y[i + 1] <= yLow;
    // Needs both the crossing and one end outside the band.
    if (!fallsThrough50 || !leavesBand) continue;
    if (xScale == DoseScale::Linear)
      return ((x[i] - x[i + 1]) * (y50 - y[i + 1])) / (y[i] - y[i + 1]) + x[i + 1];
    const Extended f = (y50 - y[i + 1]) / (y[i] - y[i + 1]);
    const Extended high = DoseTransform(xScale, x[i]);
    const Extended low = DoseTransform(xScale, x[i + 1]);
    // Interpolates on the dose scale, then maps back: Log10 with doses 10 and 1 and f 0.5 gives
    // 10^0.5 ≈ 3.16.
    return InverseDoseTransform(xScale, low + (high - low) * f);
  }
  return 0;
}

}  // namespace milvastrin
