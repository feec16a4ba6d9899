/*
 * Parses JSON text by recursive descent and finds object members. Parser keeps the text and a byte
 * position. Value looks at the next non-blank character and hands over to Object, Array, String,
 * Word or Number, each of which advances the position past what it read and calls Fail on anything
 * malformed. Fail turns the position into a line and column for JsonParseError. The depth passed
 * down grows by one per nesting level and is checked on each value. ParseJson demands that the
 * text end after one value; ParseJsonSequence reads values until only white space is left.
 */
#include "import/json_value.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "model/utf8.h"

namespace milvastrin {

namespace {

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  // Trailing white space counts as the end.
  bool AtEnd() {
    SkipSpace();
    return pos_ == text_.size();
  }

  JsonValue Value(size_t depth) {
    SkipSpace();
    if (pos_ == text_.size()) Fail("a value is missing");
    // The root is at depth 0. Any value, a number too, reached at a depth above kJsonMaxDepth
    // fails, which keeps recursion bounded; an empty array at kJsonMaxDepth still passes.
    if (depth > kJsonMaxDepth) Fail("nesting deeper than " + std::to_string(kJsonMaxDepth));
    const char c = text_[pos_];
    JsonValue value;
    switch (c) {
      case '{':
        value.kind = JsonValue::Kind::Object;
        Object(value, depth);
        break;
      case '[':
        value.kind = JsonValue::Kind::Array;
        Array(value, depth);
        break;
      case '"':
        value.kind = JsonValue::Kind::String;
        value.text = String();
        break;
      case 't':
        Word("true");
        value.kind = JsonValue::Kind::Bool;
        value.boolean = true;
        break;
      case 'f':
        Word("false");
        value.kind = JsonValue::Kind::Bool;
        break;
      case 'n':
        // The default kind is Null, so nothing more is set.
        Word("null");
        break;
      default:
        // Only '-' or a digit may begin a number: "+1" and ".5" fail here.
        if (c != '-' && (c < '0' || c > '9')) Fail("unexpected character");
        value.kind = JsonValue::Kind::Number;
        value.number = Number();
    }
    return value;
  }

  // Counts bytes up to pos_, with line and column both from 1, so a multi-byte UTF-8 character
  // takes several columns. Callers that move pos_ back first make the column point at the token's
  // start.
  [[noreturn]] void Fail(const std::string& what) const {
    size_t line = 1;
    size_t column = 1;
    for (size_t i = 0; i < pos_ && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    throw JsonParseError(what, line, column);
  }

 private:
  // Only the four white-space characters JSON allows.
  void SkipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\n' || text_[pos_] == '\r'))
      ++pos_;
  }

  void Expect(char c, const char* what) {
    SkipSpace();
    if (pos_ == text_.size() || text_[pos_] != c) Fail(what);
    ++pos_;
  }

  void Word(std::string_view word) {
    // substr stops at the text's end, so a cut-off "tru" fails instead of reading past it; text
    // right after a word is left to the caller.
    if (text_.substr(pos_, word.size()) != word) Fail("unexpected word");
    pos_ += word.size();
  }

  void Object(JsonValue& value, size_t depth) {
    ++pos_;
    SkipSpace();
    if (pos_ < text_.size() && text_[pos_] == '}') {
      ++pos_;
      return;
    }
    while (true) {
      SkipSpace();
      if (pos_ == text_.size() || text_[pos_] != '"') Fail("a key string is expected");
      std::string key = String();
      for (const JsonMember& member : value.members)
        if (member.key == key) Fail("the key \"" + key + "\" is given twice");
      Expect(':', "\":\" is expected after a key");
      JsonValue member = Value(depth + 1);
      value.members.push_back({std::move(key), std::move(member)});
      SkipSpace();
      // A comma always leads back to a key, so {"a":1,} fails with "a key string is expected".
      if (pos_ < text_.size() && text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      Expect('}', "\",\" or \"}\" is expected");
      return;
    }
  }

  void Array(JsonValue& value, size_t depth) {
    ++pos_;
    SkipSpace();
    if (pos_ < text_.size() && text_[pos_] == ']') {
      ++pos_;
      return;
    }
    while (true) {
      // A trailing comma fails here: in [1,] the ']' is not a value.
      value.items.push_back(Value(depth + 1));
      SkipSpace();
      if (pos_ < text_.size() && text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      Expect(']', "\",\" or \"]\" is expected");
      return;
    }
  }

  double Number() {
    const size_t start = pos_;
    const auto digits = [&] {
      const size_t from = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
      return pos_ - from;
    };
    if (text_[pos_] == '-') ++pos_;
    const size_t integerStart = pos_;
    const size_t integerDigits = digits();
    if (integerDigits == 0) Fail("a digit is expected");
    // "0" and "0.5" pass; "01" fails with the column at its first digit.
    if (integerDigits > 1 && text_[integerStart] == '0') {
      pos_ = integerStart;
      Fail("a number may not begin with 0");
    }
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      if (digits() == 0) Fail("a digit is expected after \".\"");
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      if (digits() == 0) Fail("a digit is expected in the exponent");
    }
    double value = 0;
    // The grammar is checked first, so from_chars reads exactly the span just scanned; a number it
    // cannot hold, such as 1e400, fails as out of range.
    const auto [end, error] = std::from_chars(text_.data() + start, text_.data() + pos_, value);
    if (error != std::errc() || end != text_.data() + pos_ || !std::isfinite(value)) {
      pos_ = start;
      Fail("the number is beyond the range of a double");
    }
    return value;
  }

  uint32_t Hex4() {
    // pos_ never passes the text's size, so the subtraction cannot wrap.
    if (text_.size() - pos_ < 4) Fail("four hex digits are expected after \\u");
    uint32_t code = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text_[pos_++];
      code <<= 4;
      if (c >= '0' && c <= '9')
        code |= static_cast<uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f')
        code |= static_cast<uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        code |= static_cast<uint32_t>(c - 'A' + 10);
      else
        Fail("four hex digits are expected after \\u");
    }
    return code;
  }

  // Codes reach at most 0x10FFFF, from a surrogate pair, so at most four bytes are written.
  static void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  std::string String() {
    ++pos_;  // the opening quote
    std::string out;
    while (true) {
      if (pos_ == text_.size()) Fail("the string is not closed");
      // Unsigned, so bytes from 0x80 up compare as large values.
      const auto c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"') {
        ++pos_;
        return out;
      }
      if (c < 0x20) Fail("a control character in a string");
      if (c >= 0x80) {
        // A raw non-ASCII byte must start a valid UTF-8 sequence, which is copied whole.
        const size_t length = Utf8SequenceLength(text_, pos_);
        if (length == 0) Fail("invalid UTF-8 in a string");
        out.append(text_.substr(pos_, length));
        pos_ += length;
        continue;
      }
      ++pos_;
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      if (pos_ == text_.size()) Fail("the string is not closed");
      const char escape = text_[pos_++];
      switch (escape) {
        case '"':
        case '\\':
        case '/':
          out += escape;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          uint32_t code = Hex4();
          // What JsonQuoted writes for a byte that is not UTF-8: the byte.
          if (code >= 0xDC80 && code <= 0xDCFF) {
            out += static_cast<char>(code - 0xDC00);
            break;
          }
          // Other low surrogates, with no high half before them, fail.
          if (code >= 0xDC00 && code <= 0xDFFF) Fail("a lone low surrogate");
          if (code >= 0xD800 && code <= 0xDBFF) {
            if (text_.substr(pos_, 2) != "\\u") Fail("a high surrogate without its low half");
            pos_ += 2;
            const uint32_t low = Hex4();
            if (low < 0xDC00 || low > 0xDFFF) Fail("a high surrogate without its low half");
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          AppendUtf8(out, code);
          break;
        }
        default:
          // Back one byte so the column points at the escape letter.
          --pos_;
          Fail("an invalid escape in a string");
      }
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

// Returns the first member with the key; a parsed object has no duplicates.
const JsonValue* JsonValue::Find(std::string_view key) const {
  for (const JsonMember& member : members)
    if (member.key == key) return &member.value;
  return nullptr;
}

JsonValue ParseJson(std::string_view text) {
  Parser parser(text);
  JsonValue value = parser.Value(0);
  // "1 2" fails here, at the '2'.
  if (!parser.AtEnd()) parser.Fail("text after the value");
  return value;
}

void ParseJsonSequence(std::string_view text, const std::function<void(JsonValue&& value)>& each) {
  // Empty text or white space alone calls each no times. Values need no space between them when
  // the first ends in a bracket, so "{}{}" gives two values, while "12" is one number.
  Parser parser(text);
  while (!parser.AtEnd()) each(parser.Value(0));
}

}  // namespace milvastrin
