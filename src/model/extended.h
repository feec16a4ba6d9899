#pragma once
#include <limits>

namespace milvastrin {

// The model and the response analysis compute in the 80-bit extended format.
using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64,
              "Extended must have a 64-bit mantissa (x87 80-bit long double)");

}  // namespace milvastrin
