#include <algorithm>

#include "analysis/bootstrap.h"
#include "analysis/ic50.h"
#include "analysis/scales.h"
#include "numeric/float_trap.h"
#include "numeric/linear_fit.h"

namespace milvastrin {

Extended EstimateIC50Linear(CompoundResult& record, DoseScale xScale, ResponseScale yScale,
                            const AnalysisContext& context) {
  record.MethodUsed = static_cast<int32_t>(CalcMethod::LinearRegression);
  if (record.ICType == 0) {
    record.ResponseLevel = 50;
  } else {
    Extended largest = 0;
    bool any = false;
    for (size_t p = 0; p < record.Points.size(); ++p) {
      if (!record.PointUsed[p]) continue;
      largest = any ? std::max(largest, record.Points[p].Inhibition) : record.Points[p].Inhibition;
      any = true;
    }
    record.ResponseLevel = largest / 2;
  }
  record.FitR2 = 0;

  const auto fail = [&] {
    ReportMessage(context, MessageKind::Error, "Linear regression failed for " + record.Name);
    record.CILow = 0;
    record.CIHigh = 0;
    return Extended{0};
  };

  int n = 0;
  for (size_t p = 0; p < record.Points.size(); ++p)
    if (record.PointUsed[p] && record.Points[p].Inhibition > 0 && record.Points[p].Inhibition < 100)
      ++n;
  if (n < 2) return fail();

  // A trap in the fit or in the IC50 (a slope of exactly 0, a dose past the
  // range) ends this compound's estimate, not the run.
  try {
    TVector X, Y, Ycalc, B;
    TMatrix V;
    AllocVector(X, n + 1);
    AllocVector(Y, n + 1);
    AllocVector(Ycalc, n + 1);
    AllocVector(B, 2);
    AllocMatrix(V, 2, 2);
    int j = 0;
    for (size_t p = 0; p < record.Points.size(); ++p) {
      const ResponsePoint& point = record.Points[p];
      if (!record.PointUsed[p] || !(point.Inhibition > 0 && point.Inhibition < 100)) continue;
      ++j;
      X[j] = static_cast<double>(DoseTransform(xScale, point.Concentration));
      Y[j] = static_cast<double>(ResponseTransform(yScale, point.Inhibition));
    }

    FitStraightLine(1, n, X, Y, B, V);
    if (GetNumError() != NumOk) return fail();

    for (j = 1; j <= n; ++j)
      Ycalc[j] =
          static_cast<double>(static_cast<Extended>(B[0]) + static_cast<Extended>(B[1]) * X[j]);
    // With two points the statistics report too few points and leave Q at 0.
    TFitQuality Q;
    ComputeFitQuality(1, n, 0, Y, Ycalc, V, 1, Q);
    record.FitR2 = Q.R2;

    record.TargetY = ResponseTransform(yScale, record.ResponseLevel);
    record.Intercept = B[0];
    record.Slope = B[1];
    record.X50 = TrappedDivide(record.TargetY - B[0], static_cast<Extended>(B[1]));

    // Before the bootstrap, so that an IC50 past the range fails alone.
    const Extended ic50 = InverseDoseTransform(xScale, record.X50);
    BootstrapCI(CalcMethod::LinearRegression, X, Y, Ycalc, n, record, xScale, 0, 0, context);
    return ic50;
  } catch (const FloatingPointError&) {
    return fail();
  }
}

}  // namespace milvastrin
