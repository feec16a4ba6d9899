/*
 * Writes an extended value with 17 significant digits in general format and reads the text back as
 * a double. It accepts the value only when that read succeeds and is finite, and, for a nonzero
 * value, not below the smallest normal double. MachineNumberText and MachineNumber share that one
 * write-and-read, so the double always matches the text. DecimalDouble falls back to a plain cast
 * wherever they refuse.
 */
#include "model/machine_number.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace milvastrin {

namespace {

struct Written {
  std::string text;
  double value = 0;
};

std::optional<Written> WriteAndReadBack(Extended value) {
  if (!std::isfinite(value)) return std::nullopt;
  char buffer[64];
  const auto written =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
  double back = 0;
  const auto read = std::from_chars(buffer, written.ptr, back);
  if (read.ec != std::errc() || !std::isfinite(back)) return std::nullopt;
  // A nonzero value that reads back below the smallest normal double, or as zero, is refused; zero
  // itself passes.
  if (value != 0 && !(std::fabs(back) >= std::numeric_limits<double>::min())) return std::nullopt;
  return Written{std::string(buffer, written.ptr), back};
}

}  // namespace

std::optional<std::string> MachineNumberText(Extended value) {
  const std::optional<Written> written = WriteAndReadBack(value);
  if (!written) return std::nullopt;
  return written->text;
}

std::optional<double> MachineNumber(Extended value) {
  const std::optional<Written> written = WriteAndReadBack(value);
  if (!written) return std::nullopt;
  return written->value;
}

double DecimalDouble(Extended value) {
  return MachineNumber(value).value_or(static_cast<double>(value));
}

}  // namespace milvastrin
