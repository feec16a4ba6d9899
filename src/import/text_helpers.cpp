#include "import/text_helpers.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "model/number_format.h"

namespace milvastrin {
namespace {

bool IsDelimiter(char c, std::string_view delimiters) {
  return delimiters.find(c) != std::string_view::npos;
}

// Length of the valid UTF-8 sequence at bytes[pos], or 0 when there is none
// (overlong forms, surrogates and code points above U+10FFFF are invalid).
size_t Utf8SequenceLength(std::string_view bytes, size_t pos) {
  const auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = at(pos);
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (pos + length > bytes.size()) return 0;
  if (at(pos + 1) < low || at(pos + 1) > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if (at(pos + i) < 0x80 || at(pos + i) > 0xBF) return 0;
  return length;
}

void AppendAsUtf8(std::string_view bytes, std::string& out) {
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t asciiEnd = pos;
    while (asciiEnd < bytes.size() && static_cast<unsigned char>(bytes[asciiEnd]) < 0x80)
      ++asciiEnd;
    out.append(bytes.substr(pos, asciiEnd - pos));
    pos = asciiEnd;
    if (pos == bytes.size()) break;
    const size_t length = Utf8SequenceLength(bytes, pos);
    if (length > 0) {
      out.append(bytes.substr(pos, length));
      pos += length;
    } else {
      // A Latin-1 byte: U+0080..U+00FF in two bytes.
      const auto byte = static_cast<unsigned char>(bytes[pos++]);
      out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
      out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
}

}  // namespace

std::string NthWord(std::string_view line, int n, std::string_view delimiters) {
  if (n < 1) return {};
  size_t pos = 0;
  for (int word = 1;; ++word) {
    while (pos < line.size() && IsDelimiter(line[pos], delimiters)) ++pos;
    if (pos == line.size()) return {};
    const size_t start = pos;
    while (pos < line.size() && !IsDelimiter(line[pos], delimiters)) ++pos;
    if (word == n) return std::string(line.substr(start, pos - start));
  }
}

int WordCountOf(std::string_view line, std::string_view delimiters) {
  int count = 0;
  bool inWord = false;
  for (const char c : line) {
    const bool delimiter = IsDelimiter(c, delimiters);
    if (!delimiter && !inWord) ++count;
    inWord = !delimiter;
  }
  return count;
}

std::optional<Extended> ParseNumber(std::string_view text) { return ParseDecimal(text); }

std::string ShortenPathToWidth(const std::string& path, int maxWidth,
                               const TextWidthMeasure& textWidth) {
  const size_t nameStart = path.find_last_of("\\/:") + 1;  // npos + 1 == 0
  std::string dir = path.substr(0, nameStart);
  const std::string name = path.substr(nameStart);
  const std::string delim = dir.find('\\') != std::string::npos ? "\\" : "/";
  const std::string ellipsis = "..." + delim;
  std::string drive;
  if (dir.size() >= 2 && dir[1] == ':') {
    drive = dir.substr(0, 2);
    dir.erase(0, 2);
  }
  std::string result = path;
  while ((!dir.empty() || !drive.empty()) && textWidth(result) > maxWidth) {
    if (dir == delim + ellipsis) {
      drive.clear();
      dir = ellipsis;
    } else if (dir.empty()) {
      drive.clear();
    } else if (dir == delim) {
      dir.clear();
    } else {
      const bool rooted = dir.compare(0, delim.size(), delim) == 0;
      if (rooted) dir.erase(0, delim.size());
      // An earlier "..." + delimiter goes with the folder after it.
      if (!dir.empty() && dir.front() == '.') dir.erase(0, std::min<size_t>(4, dir.size()));
      const size_t firstDelim = dir.find(delim);
      dir = firstDelim == std::string::npos ? std::string() : ellipsis + dir.substr(firstDelim + 1);
      if (rooted) dir.insert(0, delim);
    }
    result = drive + dir + name;
  }
  return result;
}

std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = start;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    std::string line;
    line.reserve(end - start);
    AppendAsUtf8(bytes.substr(start, end - start), line);
    lines.push_back(std::move(line));
    if (end < bytes.size() && bytes[end] == '\r' && end + 1 < bytes.size() &&
        bytes[end + 1] == '\n')
      ++end;
    start = end + 1;
  }
  return lines;
}

std::string FormatFileTime(int day, int month, int year, int hour, int minute) {
  char text[64];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d", day, month, year, hour, minute);
  return text;
}

}  // namespace milvastrin
