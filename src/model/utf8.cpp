/*
 * Checks UTF-8 one sequence at a time and repairs or quotes text. Utf8SequenceLength decodes one
 * multi-byte sequence, and IsValidUtf8 walks the text with it. InvalidBytesAsLatin1 and EchoedText
 * copy each valid sequence through AppendCharacter and rewrite every other non-ASCII byte as the
 * UTF-8 of the same Latin-1 code.
 */
#include "model/utf8.h"

#include <cstdint>

namespace milvastrin {

size_t Utf8SequenceLength(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  size_t length = 0;
  uint32_t min = 0;
  uint32_t code = 0;
  // Leads 0xC0 and 0xC1 could only start overlong two-byte forms, and leads above 0xF4 could only
  // start code points past U+10FFFF, so those leads fall to the refusal below.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, min = 0x80, code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, min = 0x800, code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, min = 0x10000, code = lead & 0x07u;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0u) != 0x80u) return 0;
    code = (code << 6) | (byte(i + k) & 0x3Fu);
  }
  // The min test catches overlong three- and four-byte forms: E0 80 80 decodes to 0, which is
  // below 0x800.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const size_t length = Utf8SequenceLength(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

namespace {

// Copies the character at i (a valid UTF-8 sequence, or one byte read as
// Latin-1 and written in UTF-8) and returns where the next one begins.
size_t AppendCharacter(std::string_view text, size_t i, std::string& out) {
  const auto c = static_cast<unsigned char>(text[i]);
  const size_t length = c < 0x80 ? 1 : Utf8SequenceLength(text, i);
  if (length > 0) {
    out.append(text.substr(i, length));
    return i + length;
  }
  // Byte 0xE9 becomes C3 A9: 0xC0 | (0xE9 >> 6) and 0x80 | 0x29.
  out += static_cast<char>(0xC0 | (c >> 6));
  out += static_cast<char>(0x80 | (c & 0x3F));
  return i + 1;
}

}  // namespace

std::string InvalidBytesAsLatin1(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) i = AppendCharacter(text, i, out);
  return out;
}

std::string EchoedText(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++characters) {
    // Checked before each character is copied, so a text of exactly kMessageEchoLength characters
    // gets no "...".
    if (characters == kMessageEchoLength) return out + "...";
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
      ++i;
      continue;
    }
    i = AppendCharacter(text, i, out);
  }
  return out;
}

}  // namespace milvastrin
