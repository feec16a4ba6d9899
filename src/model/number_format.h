#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "model/extended.h"

namespace milvastrin {

// fixed(d): d decimals (d above 18 taken as 18), "." always, no minus sign on a
// value that rounds to zero. Rounds the exact binary value, ties to even.
std::string FormatFixed(Extended value, int decimals);

// general(P): P significant digits (P above 17 taken as 17, 0 as 1); plain
// notation when −6 < exponent < P, else mantissa "E" exponent (1.5E7, 2.5E-7);
// trailing zeros and point removed.
std::string FormatGeneral(Extended value, int precision);

// scientific(d): mantissa with d decimals (d above 18 taken as 18), "E",
// exponent without "+" or leading zeros (1.23E200, -4.5E-7); zeros kept like
// fixed(d) keeps them, so a value reads with the decimals it has elsewhere.
std::string FormatScientific(Extended value, int decimals);

// The one number grammar of every text the program reads: optional sign,
// digits with an optional '.' and fraction (".5" and "5." included, at least
// one digit), optional exponent; blanks and control characters (codes up to
// 32) at both ends ignored. Locale-independent. A value beyond the extended
// range fails; one too small for it reads as 0.
std::optional<Extended> ParseDecimal(std::string_view text);

}  // namespace milvastrin
