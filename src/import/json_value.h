#pragma once
// A strict JSON reader (RFC 8259) for the results the tools write and read
// back: one value, or a sequence of values (JSON Lines). It takes text from
// outside, so everything malformed is an error with its line and column:
// comments, trailing commas, bare words, leading zeros, invalid escapes or
// UTF-8, control characters in strings, numbers beyond a double, duplicate
// keys and nesting deeper than kJsonMaxDepth. A lone surrogate escape
// "\udc80".."\udcff" is the byte 0x80..0xFF it stands for (see JsonQuoted):
// a file name of bytes that are not UTF-8 reads back as those bytes.

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace milvastrin {

inline constexpr size_t kJsonMaxDepth = 256;

struct JsonMember;

struct JsonValue {
  enum class Kind { Null, Bool, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  double number = 0;
  std::string text;  // a string's value: UTF-8, but for escaped bytes (above)
  std::vector<JsonValue> items;
  std::vector<JsonMember> members;  // in the order written

  bool IsNull() const { return kind == Kind::Null; }
  bool IsBool() const { return kind == Kind::Bool; }
  bool IsNumber() const { return kind == Kind::Number; }
  bool IsString() const { return kind == Kind::String; }
  bool IsArray() const { return kind == Kind::Array; }
  bool IsObject() const { return kind == Kind::Object; }
  // The member of an object, nullptr when absent (or not an object).
  const JsonValue* Find(std::string_view key) const;
};

struct JsonMember {
  std::string key;
  JsonValue value;
};

class JsonParseError : public std::runtime_error {
 public:
  JsonParseError(const std::string& what, size_t line, size_t column)
      : std::runtime_error("line " + std::to_string(line) + ", column " + std::to_string(column) +
                           ": " + what),
        line_(line),
        column_(column) {}
  size_t Line() const { return line_; }
  size_t Column() const { return column_; }

 private:
  size_t line_;
  size_t column_;
};

// Exactly one value, with white space around it. Throws JsonParseError.
JsonValue ParseJson(std::string_view text);

// Values one after the other, separated by white space (JSON Lines, or
// several documents in one file), each handed over as soon as it is read.
// Throws JsonParseError.
void ParseJsonSequence(std::string_view text, const std::function<void(JsonValue&& value)>& each);

}  // namespace milvastrin
