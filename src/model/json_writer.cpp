/*
 * Appends JSON to one string as calls come: Begin pushes a Level per open container, End pops it,
 * and BeforeValue, run by every key and value, writes the comma and the line break that the
 * current level needs. A key sets afterKey_ so that its value follows on the same line without a
 * separator.
 */
#include "model/json_writer.h"

#include "model/machine_number.h"
#include "model/utf8.h"

namespace milvastrin {

std::string JsonQuoted(std::string_view text) {
  static const char* const kHex = "0123456789abcdef";
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Valid multibyte sequences are copied whole; a byte that starts none is escaped alone and the
    // scan resumes at the very next byte.
    if (c >= 0x80) {
      const size_t length = Utf8SequenceLength(text, i);
      if (length > 0) {
        out.append(text.substr(i, length));
        i += length;
      } else {
        // The lone surrogate U+DC80 + byte: valid JSON that gives the byte
        // back (Python's "surrogateescape"), where Latin-1 would change it.
        out += "\\udc";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
        ++i;
      }
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  return out + "\"";
}

// A value that MachineNumberText cannot write as a double becomes null.
std::string JsonNumber(Extended value) { return MachineNumberText(value).value_or("null"); }

void JsonWriter::NewLine(size_t depth) {
  out_ += '\n';
  out_.append(2 * (depth + baseDepth_), ' ');
}

void JsonWriter::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  // A top-level value has no container, so nothing goes before it.
  if (levels_.empty()) return;
  Level& level = levels_.back();
  // A level's first item gets no comma; compact levels separate with ", " on one line, others put
  // each item on its own line, indented by the number of open containers.
  if (!level.empty) out_ += level.compact ? ", " : ",";
  if (!level.compact) NewLine(levels_.size());
  level.empty = false;
}

void JsonWriter::Begin(char bracket, bool compact) {
  BeforeValue();
  out_ += bracket;
  // Nesting inside a compact container, or OneLine mode, makes the new container compact too.
  const bool inCompact = !levels_.empty() && levels_.back().compact;
  levels_.push_back({compact || inCompact || oneLine_, true});
}

void JsonWriter::End(char bracket) {
  const Level level = levels_.back();
  levels_.pop_back();
  // Empty and compact containers close on the line they are on: "{}" rather than a bracket on a
  // line of its own.
  if (!level.compact && !level.empty) NewLine(levels_.size());
  out_ += bracket;
  // Only a finished top-level value gets a final line end.
  if (levels_.empty() && baseDepth_ == 0) out_ += '\n';
}

void JsonWriter::BeginObject(bool compact) { Begin('{', compact); }
void JsonWriter::EndObject() { End('}'); }
void JsonWriter::BeginArray(bool compact) { Begin('[', compact); }
void JsonWriter::EndArray() { End(']'); }

void JsonWriter::Key(std::string_view key) {
  BeforeValue();
  out_ += JsonQuoted(key);
  out_ += ": ";
  afterKey_ = true;
}

void JsonWriter::String(std::string_view text) {
  BeforeValue();
  out_ += JsonQuoted(text);
}

void JsonWriter::Number(Extended value) {
  BeforeValue();
  out_ += JsonNumber(value);
}

void JsonWriter::Number(const std::optional<Extended>& value) {
  if (value)
    Number(*value);
  else
    Null();
}

void JsonWriter::Integer(int64_t value) {
  BeforeValue();
  out_ += std::to_string(value);
}

void JsonWriter::Unsigned(uint64_t value) {
  BeforeValue();
  out_ += std::to_string(value);
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  out_ += value ? "true" : "false";
}

void JsonWriter::Null() {
  BeforeValue();
  out_ += "null";
}

}  // namespace milvastrin
