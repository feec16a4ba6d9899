#include "model/number_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace milvastrin {
namespace {

constexpr int kMaxFixedDecimals = 18;
constexpr int kMaxGeneralDigits = 17;

// Room for the largest long double written out in full (4933 digits) plus
// sign, point and 18 decimals.
using FormatBuffer = std::array<char, 5000>;

std::string NonFiniteText(Extended value) {
  if (std::isnan(value)) return "NaN";
  return value < 0 ? "-Inf" : "Inf";
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// from_chars refuses a value below the normal range, which still has a
// nearest subnormal extended. strtold rounds it correctly; the text it gets
// has no decimal point, so the locale cannot change how it reads.
Extended ReadBelowNormalRange(std::string_view mantissaAndExponent, int64_t exponent) {
  std::string digits;
  int64_t fractionDigits = 0;
  bool seenPoint = false;
  for (const char c : mantissaAndExponent) {
    if (c == '.') {
      seenPoint = true;
    } else if (IsDigit(c)) {
      digits.push_back(c);
      if (seenPoint) ++fractionDigits;
    } else {
      break;
    }
  }
  const std::string plain = digits + "e" + std::to_string(exponent - fractionDigits);
  return std::strtold(plain.c_str(), nullptr);
}

}  // namespace

std::string FormatFixed(Extended value, int decimals) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  decimals = std::clamp(decimals, 0, kMaxFixedDecimals);
  FormatBuffer buffer;
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::fixed, decimals);
  std::string text(buffer.data(), result.ptr);
  // A value that rounds to zero (or is -0) keeps no minus sign: "-0.00" is not a number to show.
  if (!text.empty() && text.front() == '-' &&
      std::none_of(text.begin(), text.end(), [](char c) { return c >= '1' && c <= '9'; }))
    text.erase(0, 1);
  return text;
}

std::string FormatGeneral(Extended value, int precision) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  precision = std::clamp(precision, 1, kMaxGeneralDigits);
  FormatBuffer buffer;
  // Scientific notation rounds to exactly `precision` significant digits.
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::scientific, precision - 1);
  const std::string_view text(buffer.data(), static_cast<size_t>(result.ptr - buffer.data()));
  const bool negative = text.front() == '-';
  const size_t ePos = text.find('e');
  std::string digits;
  for (const char c : text.substr(0, ePos))
    if (IsDigit(c)) digits.push_back(c);
  int exponent = 0;
  std::from_chars(text.data() + ePos + 1 + (text[ePos + 1] == '+' ? 1 : 0),
                  text.data() + text.size(), exponent);

  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  if (digits == "0") return "0";

  std::string out = negative ? "-" : "";
  if (exponent > -6 && exponent < precision) {
    if (exponent < 0) {
      out += "0.";
      out.append(static_cast<size_t>(-exponent - 1), '0');
      out += digits;
    } else {
      const size_t integerDigits = static_cast<size_t>(exponent) + 1;
      if (digits.size() <= integerDigits) {
        out += digits;
        out.append(integerDigits - digits.size(), '0');
      } else {
        out += digits.substr(0, integerDigits);
        out += '.';
        out += digits.substr(integerDigits);
      }
    }
  } else {
    out += digits.front();
    if (digits.size() > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'E';
    out += std::to_string(exponent);
  }
  return out;
}

std::string FormatScientific(Extended value, int decimals) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  decimals = std::clamp(decimals, 0, kMaxFixedDecimals);
  FormatBuffer buffer;
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::scientific, decimals);
  const std::string_view text(buffer.data(), static_cast<size_t>(result.ptr - buffer.data()));
  const size_t ePos = text.find('e');
  int exponent = 0;
  std::from_chars(text.data() + ePos + 1 + (text[ePos + 1] == '+' ? 1 : 0),
                  text.data() + text.size(), exponent);
  return std::string(text.substr(0, ePos)) + "E" + std::to_string(exponent);
}

std::optional<Extended> ParseDecimal(std::string_view text) {
  const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);

  // Check the grammar here: std::from_chars would also take "inf", "nan" and
  // a partial match, and it rejects a leading '+'.
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const size_t mantissaStart = i;
  int64_t leadingPosition = 0;  // decimal exponent of the first non-zero digit, plus one
  bool seenNonZero = false;
  bool seenPoint = false;
  size_t digitCount = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      ++digitCount;
      if (c != '0') seenNonZero = true;
      if (!seenPoint && seenNonZero) ++leadingPosition;
      if (seenPoint && !seenNonZero) --leadingPosition;
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      break;
    }
  }
  if (digitCount == 0) return std::nullopt;
  int64_t exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool exponentNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) exponentNegative = text[i++] == '-';
    const size_t exponentStart = i;
    for (; i < text.size() && IsDigit(text[i]); ++i)
      exponent = std::min<int64_t>(exponent * 10 + (text[i] - '0'), 1'000'000'000);
    if (i == exponentStart) return std::nullopt;
    if (exponentNegative) exponent = -exponent;
  }
  if (i != text.size()) return std::nullopt;
  if (!seenNonZero) return negative ? -0.0L : 0.0L;

  // from_chars gets the unsigned number only: "+5" is no form it takes.
  const char* first = text.data() + mantissaStart;
  Extended value = 0;
  const auto result = std::from_chars(first, text.data() + text.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    if (leadingPosition + exponent > 0) return std::nullopt;  // beyond the largest extended
    const Extended tiny = ReadBelowNormalRange(text.substr(mantissaStart), exponent);
    return negative ? -tiny : tiny;
  }
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return negative ? -value : value;
}

}  // namespace milvastrin
