// Quantile of Student's t distribution through the inverse incomplete beta
// function: P(|T| > t) = I_(Nu/(Nu+t^2))(Nu/2, 1/2) (A&S §26.7 with the
// incomplete beta of §26.5), not Hill's series (Algorithm 396). Near the
// median the complementary form I_(t^2/(Nu+t^2))(1/2, Nu/2) = |1 - 2p| keeps
// the small t accurate. The split at p = 1/4 and 3/4 is S. L. Moshier's,
// Methods and Programs for Mathematical Functions (1989).

#include <cmath>
#include <cstdint>

#include "numeric/num_types.h"
#include "numeric/special_functions.h"

namespace milvastrin {

double StudentQuantile(int32_t Nu, double p) {
  // Written so that a NaN probability is outside the domain as well.
  if (Nu < 1 || !(p >= 0 && p <= 1)) return NumErrorResult(-1, 0);
  if (p == 0.5) return NumErrorResult(NumOk, 0);
  const double nu = Nu;
  if (p > 0.25 && p < 0.75) {
    const double z = InverseIncompleteBeta(0.5, nu / 2, std::fabs(1 - 2 * p));
    const double t = std::sqrt(nu * z / (1 - z));
    return p < 0.5 ? -t : t;
  }
  double q = p;
  double sign = -1;
  if (p >= 0.5) {
    q = 1 - p;
    sign = 1;
  }
  const double z = InverseIncompleteBeta(nu / 2, 0.5, 2 * q);
  if (nu > z * LargestFloat) return sign * LargestFloat;
  return sign * std::sqrt(nu / z - nu);
}

}  // namespace milvastrin
