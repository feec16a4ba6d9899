/*
 * Checks the JSON text helpers and the writer. JsonQuoted turns any byte string into a quoted JSON
 * string, JsonNumber writes 17 significant digits, and JsonWriter nests objects and arrays into
 * indented text. Each quoted case is also read back by Qt's JSON parser, so the output must be
 * valid JSON as well as match byte for byte.
 */
#include "model/json_writer.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <limits>

namespace milvastrin {
namespace {

TEST(JsonWriter, QuotesEscapesAndRepairsText) {
  struct Case {
    std::string text;
    const char* quoted;
  };
  const Case cases[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\t\n\r\b\f", "\"\\t\\n\\r\\b\\f\""},
      {std::string("\x01\x1f", 2), "\"\\u0001\\u001f\""},
      {std::string("nul\0x", 5), "\"nul\\u0000x\""},
      {"\xc2\xb1 \xe2\x82\xac \xf0\x9f\x98\x80", "\"\xc2\xb1 \xe2\x82\xac \xf0\x9f\x98\x80\""},
      // Latin-1 bytes, a truncated sequence, an overlong form and a surrogate.
      {"\xb5g", "\"\\udcb5g\""},
      {"\xe2\x82", "\"\\udce2\\udc82\""},
      {"\xc0\xaf", "\"\\udcc0\\udcaf\""},
      {"\xed\xa0\x80", "\"\\udced\\udca0\\udc80\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quoted);
    EXPECT_EQ(JsonQuoted(c.text), c.quoted);
    const QByteArray document = QByteArray("{\"k\": ") + JsonQuoted(c.text).c_str() + "}";
    EXPECT_TRUE(QJsonDocument::fromJson(document).isObject());
  }
}

TEST(JsonWriter, NumbersHaveSeventeenSignificantDigits) {
  struct Case {
    Extended value;
    const char* text;
  };
  // The cases show that trailing zeros are dropped, that exponents carry a sign and two digits,
  // and that infinity and NaN, which JSON cannot write, become null.
  const Case cases[] = {
      {0, "0"},
      {50, "50"},
      {-1, "-1"},
      {0.1L, "0.1"},
      {1.0L / 3, "0.33333333333333333"},
      {2.0L / 3 * 1e-7L, "6.6666666666666667e-08"},
      {1e25L, "1e+25"},
      {std::numeric_limits<Extended>::infinity(), "null"},
      {std::numeric_limits<Extended>::quiet_NaN(), "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(JsonNumber(c.value), c.text);
  }
}

TEST(JsonWriter, NestsObjectsAndCompactArrays) {
  // An object puts each key on its own line, indented two spaces. An array begun with true stays
  // on one line, nested object included, and an empty array is [] either way.
  JsonWriter json;
  json.BeginObject();
  json.Key("a");
  json.BeginArray(true);
  json.Integer(1);
  json.BeginObject();
  json.Key("b");
  json.Bool(true);
  json.EndObject();
  json.EndArray();
  json.Key("c");
  json.BeginArray();
  json.EndArray();
  json.Key("d");
  json.Null();
  json.EndObject();
  EXPECT_EQ(json.Text(), "{\n  \"a\": [1, {\"b\": true}],\n  \"c\": [],\n  \"d\": null\n}\n");
}

}  // namespace
}  // namespace milvastrin
