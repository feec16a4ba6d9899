#include "import/json_value.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>

#include "model/json_writer.h"

namespace milvastrin {
namespace {

TEST(JsonValue, ReadsWhatTheWriterWrites) {
  const JsonValue value = ParseJson(
      "{\"a\": [1, -0.5, 2.5e-3, 1e308], \"b\": {\"c\": null, \"d\": true, \"e\": false},\n"
      " \"s\": \"q\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00b5\\ud83d\\ude00\xc2\xb1\", \"z\": []}");
  ASSERT_TRUE(value.IsObject());
  const JsonValue* a = value.Find("a");
  ASSERT_TRUE(a && a->IsArray());
  ASSERT_EQ(a->items.size(), 4u);
  EXPECT_EQ(a->items[1].number, -0.5);
  EXPECT_EQ(a->items[2].number, 2.5e-3);
  EXPECT_EQ(a->items[3].number, 1e308);
  EXPECT_TRUE(value.Find("b")->Find("c")->IsNull());
  EXPECT_TRUE(value.Find("b")->Find("d")->boolean);
  EXPECT_EQ(value.Find("s")->text, "q\"\\/\b\f\n\r\t\xc2\xb5\xf0\x9f\x98\x80\xc2\xb1");
  EXPECT_TRUE(value.Find("z")->items.empty());
  EXPECT_EQ(value.Find("missing"), nullptr);
  // 17 significant digits come back as the same double.
  EXPECT_EQ(ParseJson("0.10000000000000001").number, 0.1);
  EXPECT_EQ(ParseJson("4.9406564584124654e-324").number, std::numeric_limits<double>::denorm_min());
}

// A text of bytes that are not UTF-8 (a file name) is written with each such
// byte as the lone surrogate U+DC80 + byte and read back as those bytes.
TEST(JsonValue, TextsOfAnyBytesComeBack) {
  const std::string texts[] = {
      "plate\xE9.txt",                   // Latin-1
      "/data/\xFF\xFE/run 1.csv",        // bytes no UTF-8 text begins with
      "\xE2\x82",                        // a sequence cut short
      "\xC0\xAF \xED\xA0\x80",           // an overlong form, a surrogate
      "\xC3\xA9t\xE9 \xF0\x9F\x98\x80",  // valid and invalid side by side
      std::string("\x80\0\x7F\"\\", 5),  // every kind of escape
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(JsonQuoted(text));
    EXPECT_EQ(ParseJson(JsonQuoted(text)).text, text);
    JsonWriter json;
    json.BeginObject();
    json.Key(text);
    json.String(text);
    json.EndObject();
    const JsonValue value = ParseJson(json.Text());
    ASSERT_EQ(value.members.size(), 1u);
    EXPECT_EQ(value.members[0].key, text);
    EXPECT_EQ(value.members[0].value.text, text);
  }
  // The tool's own output for a plate file named "plate\xE9\xFF.txt" and a
  // compound "Cis\xB5" given in Latin-1.
  std::ifstream in(std::string(MILVASTRIN_TEST_DATA) + "/results_undecodable_names.jsonl",
                   std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string saved = bytes.str();
  ASSERT_NE(saved.find("\"plate\\udce9\\udcff.txt\""), std::string::npos);
  const JsonValue result = ParseJson(saved);
  EXPECT_EQ(result.Find("file")->text, "plate\xE9\xFF.txt");
  EXPECT_EQ(result.Find("compounds")->items.at(0).Find("name")->text, "Cis\xB5");
  // A surrogate pair stays one code point.
  EXPECT_EQ(ParseJson("\"\\ud83d\\udc80\"").text, "\xF0\x9F\x92\x80");
}

TEST(JsonValue, RefusesWhatIsNotStrictJson) {
  struct Case {
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"", "line 1, column 1: a value is missing"},
      {"{\"a\": 1,}", "a key string is expected"},
      {"[1, 2,]", "unexpected character"},
      {"[1 2]", "\",\" or \"]\" is expected"},
      {"{\"a\" 1}", "\":\" is expected after a key"},
      {"{\"a\": 1, \"a\": 2}", "the key \"a\" is given twice"},
      {"// note\n1", "unexpected character"},
      {"NaN", "unexpected character"},
      {"nul", "unexpected word"},
      {"01", "a number may not begin with 0"},
      {"1.", "a digit is expected after \".\""},
      {"1e", "a digit is expected in the exponent"},
      {"-", "a digit is expected"},
      {"1e400", "beyond the range of a double"},
      {"\"tab\there\"", "a control character in a string"},
      {"\"\\x\"", "an invalid escape"},
      {"\"\\u12\"", "four hex digits"},
      {"\"\\udc00\"", "a lone low surrogate"},
      {"\"\\udc7f\"", "a lone low surrogate"},  // below U+DC80: no byte it stands for
      {"\"\\udd00\"", "a lone low surrogate"},
      {"\"\\ud800x\"", "a high surrogate without its low half"},
      {"\"\xc0\xaf\"", "invalid UTF-8"},
      {"\"open", "the string is not closed"},
      {"1 2", "text after the value"},
      {"{}\n  ]", "line 2, column 3: text after the value"},
      {std::string(300, '['), "nesting deeper than 256"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    try {
      ParseJson(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const JsonParseError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
}

TEST(JsonValue, ReadsJsonLinesOneValueAtATime) {
  std::vector<double> seen;
  ParseJsonSequence("{\"k\": 1}\n{\"k\": 2}\r\n\n[3]\n", [&](JsonValue&& value) {
    seen.push_back(value.IsArray() ? value.items[0].number : value.Find("k")->number);
  });
  EXPECT_EQ(seen, (std::vector<double>{1, 2, 3}));
  seen.clear();
  EXPECT_THROW(ParseJsonSequence("{\"k\": 1}\n{\"k\": ", [&](JsonValue&&) { seen.push_back(0); }),
               JsonParseError);
  EXPECT_EQ(seen.size(), 1u);  // the values before the fault were handed over
}

}  // namespace
}  // namespace milvastrin
