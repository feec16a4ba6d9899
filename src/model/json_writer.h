#pragma once
// A small JSON writer: indented objects, compact containers on one line,
// strings escaped (always valid UTF-8, bytes kept), numbers with 17 significant digits.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/extended.h"

namespace milvastrin {

class JsonWriter {
 public:
  // baseDepth > 0 writes a value that goes inside containers written apart
  // (streamed output): indented as at that depth, with no final line end.
  explicit JsonWriter(size_t baseDepth = 0) : baseDepth_(baseDepth) {}
  // Everything compact: one value, one line (JSON Lines).
  static JsonWriter OneLine() {
    JsonWriter json;
    json.oneLine_ = true;
    return json;
  }

  // A compact container and everything in it stays on one line.
  void BeginObject(bool compact = false);
  void EndObject();
  void BeginArray(bool compact = false);
  void EndArray();
  void Key(std::string_view key);

  void String(std::string_view text);
  // Shortest round trip is not the aim: 17 significant digits of the value,
  // locale-independent; null for a value a reader of doubles cannot get back
  // (see MachineNumberText).
  void Number(Extended value);
  // null when there is no value.
  void Number(const std::optional<Extended>& value);
  void Integer(int64_t value);
  void Unsigned(uint64_t value);
  void Bool(bool value);
  void Null();

  const std::string& Text() const { return out_; }

 private:
  struct Level {
    bool compact = false;
    bool empty = true;
  };
  void BeforeValue();
  void Begin(char bracket, bool compact);
  void End(char bracket);
  void NewLine(size_t depth);

  std::vector<Level> levels_;
  size_t baseDepth_ = 0;
  bool oneLine_ = false;
  std::string out_;
  bool afterKey_ = false;
};

// text as a JSON string literal, quotes included, always valid UTF-8; valid
// UTF-8 is written as it is. Each byte outside a valid sequence (a file name
// of other bytes) is written as the escape of the lone surrogate U+DC80 +
// byte, "\udcff" for 0xFF, which ParseJson (and Python's
// encode("utf-8", "surrogateescape")) turns back into the byte.
std::string JsonQuoted(std::string_view text);

// value with 17 significant digits, "." always ("null" when a double cannot
// hold it).
std::string JsonNumber(Extended value);

}  // namespace milvastrin
