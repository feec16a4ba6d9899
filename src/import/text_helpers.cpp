/*
 * Splits a line into words by a set of delimiter characters, reads numbers through ParseDecimal,
 * finds where a path's file name starts and shortens a path for display. ShortenPathToWidth keeps
 * the name from FileNameStart whole and drops the leftmost folder into a "..." marker one step at
 * a time, remeasuring with the caller's width function after each step.
 */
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

}  // namespace

// Each pass skips a delimiter run and takes one word, returning empty if the text ends first: with
// delimiters " ;", n = 2 of "  a;;b" skips two blanks, takes "a", skips ";;" and gives "b".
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

// Counts only the starts of words: " ;a;b" with delimiters " ;" gives 2.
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

size_t FileNameStart(const std::string& path, PathStyle style) {
  const char* separators = style == PathStyle::Windows ? "\\/:" : "/";
  return path.find_last_of(separators) + 1;  // npos + 1 == 0
}

std::string ShortenPathToWidth(const std::string& path, int maxWidth,
                               const TextWidthMeasure& textWidth, PathStyle style) {
  const bool windows = style == PathStyle::Windows;
  const size_t nameStart = FileNameStart(path, style);
  std::string dir = path.substr(0, nameStart);
  const std::string name = path.substr(nameStart);
  const std::string delim = windows && dir.find('\\') != std::string::npos ? "\\" : "/";
  const std::string ellipsis = "..." + delim;
  std::string drive;
  // The drive is set apart so that it stays until the folders are gone.
  if (windows && dir.size() >= 2 && dir[1] == ':') {
    drive = dir.substr(0, 2);
    dir.erase(0, 2);
  }
  std::string result = path;
  while ((!dir.empty() || !drive.empty()) && textWidth(result) > maxWidth) {
    // For "/a/b/c.txt" on Posix the passes give "/.../b/c.txt", "/.../c.txt", ".../c.txt" and
    // "c.txt"; the loop also ends once only the name is left, so the result may stay wider than
    // maxWidth.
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

std::string FormatFileTime(int day, int month, int year, int hour, int minute) {
  char text[64];
  // Five ints of any value plus their separators fit the 64-byte buffer; a value wider than its
  // padding is printed in full.
  std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d", day, month, year, hour, minute);
  return text;
}

}  // namespace milvastrin
