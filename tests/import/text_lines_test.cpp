#include "import/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace milvastrin {
namespace {

std::vector<std::string> Strings(const TextLines& lines) { return {lines.begin(), lines.end()}; }

TEST(SplitLines, EveryLineEndEndsALine) {
  using Lines = std::vector<std::string>;
  const struct {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},  // a lone CR, then CR LF
      {"a\n\r", {"a", ""}},          // LF then a lone CR: LF CR is not one line end
      {"\r\n\r\n", {"", ""}},
      {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(Strings(SplitLines(c.bytes)), c.lines);
  }
}

TEST(SplitLines, KeepsInvalidUtf8AsLatin1) {
  const struct {
    std::string bytes;
    std::string line;
  } cases[] = {
      {"5000/\xB5l", "5000/\xC2\xB5l"},                          // Latin-1 micro sign
      {"\xC2\xB5", "\xC2\xB5"},                                  // valid UTF-8 is kept as it is
      {"\xE2\x82\xAC", "\xE2\x82\xAC"},                          // euro sign, three bytes
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},                  // four bytes
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                          // overlong form
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},              // surrogate
      {"\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},  // above U+10FFFF
      {"\xE2\x82", "\xC3\xA2\xC2\x82"},                          // cut short by the end
      {"\xFF", "\xC3\xBF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(Strings(SplitLines(c.bytes)), std::vector<std::string>{c.line});
    // A reader that checks the text itself gets the bytes as they are.
    EXPECT_EQ(Strings(SplitLines(c.bytes, InvalidUtf8::Keep)), std::vector<std::string>{c.bytes});
  }
}

TEST(SplitLines, LargeFileOfLineEndsGivesEmptyLines) {
  for (const std::string ending : {"\n", "\r\n", "\r"}) {
    SCOPED_TRACE(ending.size());
    std::string bytes;
    for (int i = 0; i < 100'000; ++i) bytes += ending;
    const TextLines lines = SplitLines(bytes);
    ASSERT_EQ(lines.size(), 100'000u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[99'999], "");
  }
}

// Lines handed over as texts come back byte for byte, also where a text holds
// a line-end character that a file could not.
TEST(TextLines, GivenTextsComeBackExactly) {
  const std::vector<std::vector<std::string>> cases = {
      {}, {""}, {"", ""}, {"a\r", "b"}, {"a", "\nb", "c\r\n"}, {std::string("\0x", 2), "\xB5"},
  };
  for (const std::vector<std::string>& texts : cases) {
    const TextLines lines(texts);
    EXPECT_EQ(lines.size(), texts.size());
    EXPECT_EQ(Strings(lines), texts);
  }
  EXPECT_EQ(Strings(TextLines{"x", "", "y\r"}), (std::vector<std::string>{"x", "", "y\r"}));
}

TEST(TextLines, WithoutFirstAndReadsPastTheEnd) {
  const TextLines lines = SplitLines("head\r\nA;1\rB;2\n");
  const TextLines rest = lines.WithoutFirst();
  EXPECT_EQ(Strings(rest), (std::vector<std::string>{"A;1", "B;2"}));
  EXPECT_EQ(rest.front(), "A;1");
  EXPECT_EQ(rest[2], "");  // past the last line: empty
  EXPECT_EQ(Strings(rest.WithoutFirst().WithoutFirst()), std::vector<std::string>{});
  EXPECT_TRUE(rest.WithoutFirst().WithoutFirst().WithoutFirst().empty());
  EXPECT_EQ(TextLines().front(), "");
  EXPECT_EQ(lines.front(), "head");  // the original is unchanged
}

}  // namespace
}  // namespace milvastrin
