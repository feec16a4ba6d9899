/*
 * Checks the import text helpers: word splitting by NthWord and WordCountOf, number reading by
 * ParseNumber, path shortening by ShortenPathToWidth and the date text of FormatFileTime. A word
 * is a run of characters outside the given delimiter set, so runs of delimiters separate only once
 * and empty fields never count. Path shortening measures text through a width callback. The Length
 * helper here makes every byte one pixel, so widths read as character counts.
 */
#include "import/text_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace milvastrin {
namespace {

// Words are counted from 1. An n of 0, an n past the last word, or a line made only of delimiters
// yields an empty string.
TEST(NthWord, RunsOfDelimitersSeparateOnce) {
  const struct {
    const char* line;
    const char* delimiters;
    int n;
    const char* word;
  } cases[] = {
      {"A 0.5 0.6", " ", 1, "A"},
      {"A 0.5 0.6", " ", 3, "0.6"},
      {"A 0.5 0.6", " ", 4, ""},  // past the last word
      {"A 0.5 0.6", " ", 0, ""},
      {"   A   0.5", " ", 2, "0.5"},     // leading delimiters skipped
      {";1;2;;3;", ";", 3, "3"},         // an empty field is no word
      {"A\t0.5 0.6", " ", 1, "A\t0.5"},  // a tab is part of a word
      {"1000; 100;;10", "; ", 3, "10"},
      {"", " ", 1, ""},
      {";;;", ";", 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " #" + std::to_string(c.n));
    // Each character of the delimiter string separates on its own. With "; " the line "1000;
    // 100;;10" splits into 1000, 100 and 10, so word 3 is "10".
    EXPECT_EQ(NthWord(c.line, c.n, c.delimiters), c.word);
  }
}

TEST(WordCountOf, CountsNonEmptyWords) {
  EXPECT_EQ(WordCountOf("Filter 1 540", " "), 3);
  EXPECT_EQ(WordCountOf("  Filter   1 540  ", " "), 3);
  EXPECT_EQ(WordCountOf(";1;;2;", ";"), 2);
  EXPECT_EQ(WordCountOf("", " "), 0);
  EXPECT_EQ(WordCountOf("    ", " "), 0);
  EXPECT_EQ(WordCountOf("a\tb", " "), 1);
}

// Surrounding blanks and a trailing CR are trimmed, and a point may lack digits on one side. A
// comma or non-ASCII bytes give no number.
TEST(ParseNumber, AcceptsTheUsualNotationOnly) {
  EXPECT_EQ(ParseNumber(" 0.512\r"), 0.512L);
  EXPECT_EQ(ParseNumber(".5"), 0.5L);
  EXPECT_EQ(ParseNumber("5."), 5.0L);
  EXPECT_EQ(ParseNumber("-1.5e-2"), -0.015L);
  EXPECT_EQ(ParseNumber("0,512"), std::nullopt);
  EXPECT_EQ(ParseNumber(""), std::nullopt);
  EXPECT_EQ(ParseNumber("\xC2\xB5"), std::nullopt);
}

// One pixel per byte: widths are string lengths.
int Length(const std::string& text) { return static_cast<int>(text.size()); }

TEST(ShortenPathToWidth, DropsLeadingFoldersStepByStep) {
  const std::string path = "D:\\data\\plates\\run1\\file.txt";
  const char* steps[] = {"D:\\data\\plates\\run1\\file.txt",
                         "D:\\...\\plates\\run1\\file.txt",
                         "D:\\...\\run1\\file.txt",
                         "D:\\...\\file.txt",
                         "...\\file.txt",
                         "file.txt"};
  for (const char* step : steps) {
    SCOPED_TRACE(step);
    // Each step's own length is passed as the width, so the result must be the longest form that
    // fits exactly. For example, "D:\...\run1\file.txt" is 20 wide and "D:\...\file.txt" is 15, so
    // width 15 drops run1.
    EXPECT_EQ(ShortenPathToWidth(path, Length(step), Length, PathStyle::Windows), step);
  }
  // The name itself is never cut.
  EXPECT_EQ(ShortenPathToWidth(path, 0, Length, PathStyle::Windows), "file.txt");
}

TEST(ShortenPathToWidth, OtherPathShapes) {
  const struct {
    const char* path;
    int width;
    const char* shown;
    // Cases without a fourth entry use Posix. Under Posix the last case keeps "C:" as part of the
    // 11-wide name, which is shown whole even at width 9.
    PathStyle style = PathStyle::Posix;
  } cases[] = {
      {"/home/lab/plates/run1/plate.csv", 100, "/home/lab/plates/run1/plate.csv"},
      {"/home/lab/plates/run1/plate.csv", 27, "/.../plates/run1/plate.csv"},
      {"/home/lab/plates/run1/plate.csv", 16, "/.../plate.csv"},
      {"/home/lab/plates/run1/plate.csv", 13,
       ".../plate.csv"},  // the rooted "/.../" loses its root
      {"/home/lab/plates/run1/plate.csv", 12, "plate.csv"},
      {"plates/run1/plate.csv", 14, ".../plate.csv"},
      {"plate.csv", 1, "plate.csv"},
      {"C:plate.csv", 9, "plate.csv", PathStyle::Windows},
      {"\\\\server\\share\\plate.csv", 19, "\\...\\plate.csv", PathStyle::Windows},
      // On Linux "\\" and ":" belong to names: only "/" separates folders.
      {"/home/a\\b/c:d/plate run:7.txt", 28, "/.../a\\b/c:d/plate run:7.txt"},
      {"/home/a\\b/c:d/plate run:7.txt", 24, "/.../c:d/plate run:7.txt"},
      {"/home/a\\b/c:d/plate run:7.txt", 15, "plate run:7.txt"},
      {"C:plate.csv", 9, "C:plate.csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + std::string(" width ") + std::to_string(c.width));
    EXPECT_EQ(ShortenPathToWidth(c.path, c.width, Length, c.style), c.shown);
  }
}

// The day comes before the month, as 31/12/1999 shows, and every field but the year is padded to
// two digits.
TEST(FormatFileTime, TwoDigitFieldsAndFourDigitYear) {
  EXPECT_EQ(FormatFileTime(4, 3, 2024, 9, 5), "04/03/2024 09:05");
  EXPECT_EQ(FormatFileTime(31, 12, 1999, 23, 59), "31/12/1999 23:59");
}

}  // namespace
}  // namespace milvastrin
