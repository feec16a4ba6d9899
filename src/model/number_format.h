#pragma once
#include <string>

#include "model/extended.h"

namespace milvastrin {

// fixed(d): d decimals (d above 18 taken as 18), "." always, no minus sign on a
// value that rounds to zero. Rounds the exact binary value, ties to even.
std::string FormatFixed(Extended value, int decimals);

// general(P): P significant digits (P above 17 taken as 17, 0 as 1); plain
// notation when −6 < exponent < P, else mantissa "E" exponent (1.5E7, 2.5E-7);
// trailing zeros and point removed.
std::string FormatGeneral(Extended value, int precision);

}  // namespace milvastrin
