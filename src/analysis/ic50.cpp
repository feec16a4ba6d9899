/*
 * Dispatches one compound's IC50 estimate to the chosen method after clearing Bottom and the Hill4
 * extras, so figures from an earlier method do not remain. A method outside the three cases
 * returns 0.
 */
#include "analysis/ic50.h"

namespace milvastrin {

Extended EstimateIC50(CompoundResult& record, CalcMethod method, DoseScale xScale,
                      ResponseScale yScale, int upperPercent, int lowerPercent,
                      const AnalysisContext& context, CurveModel model,
                      const CurveParameterValues& held) {
  record.Bottom = 0;
  record.Hill4 = {};
  switch (method) {
    case CalcMethod::TwoPoint:
      return EstimateIC50TwoPoint(record, xScale, yScale, upperPercent, lowerPercent);
    case CalcMethod::LinearRegression:
      return EstimateIC50Linear(record, xScale, yScale, context);
    case CalcMethod::NonlinearRegression:
      return EstimateIC50Nonlinear(record, xScale, context, model, held);
  }
  return 0;
}

}  // namespace milvastrin
