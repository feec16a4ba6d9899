/*
 * Computes percent inhibition from an absorbance and the control means. Each subtraction and the
 * scaling go through TrapOverflow, so an infinite result from finite operands raises
 * FloatingPointError as a trapped overflow would.
 */
#include "model/percent_inhibition.h"

#include <cmath>

#include "numeric/float_trap.h"

namespace milvastrin {
namespace {

// An infinite result of finite operands is where unmasked hardware traps.
Extended TrapOverflow(Extended result, Extended a, Extended b) {
  if (std::isinf(result) && std::isfinite(a) && std::isfinite(b))
    throw FloatingPointError(FloatTrapKind::Overflow);
  return result;
}

}  // namespace

Extended PercentInhibition(Extended absorbance, const ControlStats& stats) {
  const Extended above = TrapOverflow(absorbance - stats.MediumMean, absorbance, stats.MediumMean);
  const Extended span =
      TrapOverflow(stats.CellsMean - stats.MediumMean, stats.CellsMean, stats.MediumMean);
  const Extended quotient = TrappedDivide(above, span);
  // Example: medium 0.1, cells 1.1 and absorbance 0.6 give quotient 0.5, then 50, then 50 − 100 =
  // −50, then times −1 = 50.
  return (TrapOverflow(quotient * 100, quotient, 100) - 100) * -1;
}

}  // namespace milvastrin
