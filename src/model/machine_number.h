#pragma once
// Numbers for programs to read (JSON, CSV): 17 significant digits of the
// extended value, written only when a reader of doubles gets a finite double
// of full precision back. An extended value beyond the double range (an
// extrapolated limit of 1.7E-1102) would come back as 0 or infinity.

#include <optional>
#include <string>

#include "model/extended.h"

namespace milvastrin {

// "." always; nullopt when not finite, beyond the largest double or nonzero
// below the smallest normal one.
std::optional<std::string> MachineNumberText(Extended value);

// The double a reader gets back from MachineNumberText.
std::optional<double> MachineNumber(Extended value);

// The double of a value read from a decimal text in extended precision: the
// one its 17 digits read back as, which is the double nearest to a text of
// up to 17 significant digits. A cast rounds twice (text to extended,
// extended to double) and can land one unit away: "0.274506" would become
// 0.27450600000000003. What MachineNumber refuses (below the normal range,
// not finite) is cast.
double DecimalDouble(Extended value);

}  // namespace milvastrin
