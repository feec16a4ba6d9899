#pragma once
// Word, number and path helpers shared by the plate readers, the grid and the
// report.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/extended.h"

namespace milvastrin {

// Words are maximal runs of non-delimiters, numbered from 1; a run of
// delimiters separates once and leading ones are skipped. Past the last word
// the result is empty.
std::string NthWord(std::string_view line, int n, std::string_view delimiters);
int WordCountOf(std::string_view line, std::string_view delimiters);

// Optional sign, digits with an optional '.' and fraction, optional exponent;
// blanks and control characters (codes up to 32) at both ends ignored.
std::optional<Extended> ParseNumber(std::string_view text);

// What ends a folder in a path: only "/" on Linux, where "\\" and ":" may be
// part of a file name; "\\", "/" and a drive's ":" on Windows.
enum class PathStyle { Posix, Windows };
#ifdef _WIN32
inline constexpr PathStyle kNativePathStyle = PathStyle::Windows;
#else
inline constexpr PathStyle kNativePathStyle = PathStyle::Posix;
#endif

// Where the file name begins: after the last folder separator.
size_t FileNameStart(const std::string& path, PathStyle style = kNativePathStyle);

// Shortens a path by replacing leading folders with "..." until its width
// fits; the file name itself is never cut.
using TextWidthMeasure = std::function<int(const std::string&)>;
std::string ShortenPathToWidth(const std::string& path, int maxWidth,
                               const TextWidthMeasure& textWidth,
                               PathStyle style = kNativePathStyle);

// "DD/MM/YYYY hh:nn" of a local time.
std::string FormatFileTime(int day, int month, int year, int hour, int minute);

}  // namespace milvastrin
