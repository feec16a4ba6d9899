/*
 * Rounds reals to int device positions, sending ties to the even integer, clamping at ±100000 and
 * mapping NaN to +100000.
 */
#include "output/nearest.h"

#include <algorithm>
#include <cmath>

namespace milvastrin {

int Nearest(Extended value) {
  constexpr Extended kLimit = 100000;
  if (std::isnan(value)) return static_cast<int>(kLimit);
  const Extended bounded = std::clamp(value, -kLimit, kLimit);
  Extended result = std::floor(bounded);
  const Extended fraction = bounded - result;
  // For example, 2.5 has floor 2, which is even, so it stays 2. 3.5 gives 4. -2.5 has floor -3,
  // which is odd, so it gives -2.
  if (fraction > 0.5L || (fraction == 0.5L && std::fmod(result, 2.0L) != 0)) result += 1;
  return static_cast<int>(result);
}

}  // namespace milvastrin
