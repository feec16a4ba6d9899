#pragma once
// IC50 of one prepared compound record by the two-point method, linear
// regression or nonlinear (Hill) regression, with the bootstrap interval.

#include <string>

#include "analysis/analysis_context.h"
#include "model/assay_model.h"

namespace milvastrin {

// Writes the method's outputs into the record and returns the IC50
// (0 = unavailable). Messages go through the context. The model is the curve
// of the nonlinear regression; held, the hill4 curve's parameters held at a value.
Extended EstimateIC50(CompoundResult& record, CalcMethod method, DoseScale xScale,
                      ResponseScale yScale, int upperPercent, int lowerPercent,
                      const AnalysisContext& context, CurveModel model = CurveModel::Hill3,
                      const CurveParameterValues& held = {});

Extended EstimateIC50TwoPoint(CompoundResult& record, DoseScale xScale, ResponseScale yScale,
                              int upperPercent, int lowerPercent);
Extended EstimateIC50Linear(CompoundResult& record, DoseScale xScale, ResponseScale yScale,
                            const AnalysisContext& context);
Extended EstimateIC50Nonlinear(CompoundResult& record, DoseScale xScale,
                               const AnalysisContext& context, CurveModel model = CurveModel::Hill3,
                               const CurveParameterValues& held = {});

// The four-parameter curve on the dose itself, fitted to the wells'
// unclamped inhibitions; no IC50 (and record.Hill4.Beyond set) when the curve
// does not cross the level within the tested doses widened ten-fold.
Extended EstimateIC50Hill4(CompoundResult& record, DoseScale xScale, const AnalysisContext& context,
                           const CurveParameterValues& held = {});

// "IC50 > highest dose" or "IC50 < lowest dose"; empty for None.
std::string IC50BeyondText(IC50Beyond beyond);

}  // namespace milvastrin
