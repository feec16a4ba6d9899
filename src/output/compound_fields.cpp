/*
 * Decides from a field's rule and the record's method whether the run's JSON gives that number a
 * value.
 */
#include "output/compound_fields.h"

namespace milvastrin {

bool IsShownInRunJson(const CompoundNumberField& field, const CompoundResult& record) {
  const bool regression = record.MethodUsed != static_cast<int32_t>(CalcMethod::TwoPoint);
  switch (field.Shown) {
    case ShownWhen::Always:
      return true;
    case ShownWhen::Available:
      return record.IC50 != 0;
    case ShownWhen::RegressionInterval:
      // Reads the field's own member through its pointer, so each limit is tested on its own
      // value.
      return regression && record.*field.Member != 0;
    case ShownWhen::Regression:
      return regression;
    case ShownWhen::Nonlinear:
      return record.MethodUsed == static_cast<int32_t>(CalcMethod::NonlinearRegression);
    case ShownWhen::NotInRunJson:
      break;
  }
  return false;
}

}  // namespace milvastrin
