#pragma once
// Device positions from real numbers.

#include "model/extended.h"

namespace milvastrin {

// The nearest integer, ties to the even one, independent of the
// floating-point environment. Values beyond ±100000 (NaN included) are held
// there, far off any page, so that no position overflows an int.
int Nearest(Extended value);

}  // namespace milvastrin
