#include "model/percent_inhibition.h"

#include "numeric/float_trap.h"

namespace milvastrin {

Extended PercentInhibition(Extended absorbance, const ControlStats& stats) {
  const Extended quotient =
      TrappedDivide(absorbance - stats.MediumMean, stats.CellsMean - stats.MediumMean);
  return ((quotient * 100) - 100) * -1;
}

}  // namespace milvastrin
