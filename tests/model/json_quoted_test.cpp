#include <gtest/gtest.h>

#include <string>

#include "model/json_writer.h"
#include "model/utf8.h"

namespace milvastrin {
namespace {

// Valid UTF-8 is written byte for byte; each byte outside a valid sequence
// becomes "\udcXX", the lone surrogate U+DC80 + byte, so the output is always
// valid UTF-8 and the byte can be recovered.
TEST(JsonQuoted, ValidTextAsItIsOtherBytesAsSurrogateEscapes) {
  const struct {
    std::string text;
    const char* quoted;
  } cases[] = {
      {"plain", "\"plain\""},
      {"\xc2\xb1 \xe2\x82\xac \xf0\x9f\x98\x80 \xef\xbf\xbf",
       "\"\xc2\xb1 \xe2\x82\xac \xf0\x9f\x98\x80 \xef\xbf\xbf\""},
      {"\xb5g", "\"\\udcb5g\""},                                 // Latin-1
      {"\xe2\x82", "\"\\udce2\\udc82\""},                        // cut short
      {"\xe2\x82x", "\"\\udce2\\udc82x\""},                      // cut short mid-text
      {"\xc0\xaf", "\"\\udcc0\\udcaf\""},                        // overlong form
      {"\xed\xa0\x80", "\"\\udced\\udca0\\udc80\""},             // surrogate
      {"\xf4\x90\x80\x80", "\"\\udcf4\\udc90\\udc80\\udc80\""},  // above U+10FFFF
      {"\xff\xfe", "\"\\udcff\\udcfe\""},
      {"\xc3\xa9\xe9", "\"\xc3\xa9\\udce9\""},  // valid before invalid
      {"a\"\x01\xe9", "\"a\\\"\\u0001\\udce9\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quoted);
    const std::string quoted = JsonQuoted(c.text);
    EXPECT_EQ(quoted, c.quoted);
    EXPECT_TRUE(IsValidUtf8(quoted));
  }
}

}  // namespace
}  // namespace milvastrin
