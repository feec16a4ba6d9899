#pragma once
// Validating UTF-8 for the JSON writer and reader.

#include <cstddef>
#include <string>
#include <string_view>

namespace milvastrin {

// Length of the valid multi-byte UTF-8 sequence at text[i], 0 if there is
// none (a single ASCII byte, overlong forms, surrogates, past U+10FFFF).
size_t Utf8SequenceLength(std::string_view text, size_t i);

// Every byte is ASCII or part of a valid sequence.
bool IsValidUtf8(std::string_view text);

// text with each byte outside a valid sequence taken as Latin-1 (U+0080 ..
// U+00FF): valid UTF-8 to show; valid text comes back unchanged.
std::string InvalidBytesAsLatin1(std::string_view text);

// A text of a file as a message quotes it: valid UTF-8 (as above), control
// characters as \xNN (a NUL would end the message where it is read as a C
// string) and at most kMessageEchoLength characters, the rest as "...".
inline constexpr size_t kMessageEchoLength = 200;
std::string EchoedText(std::string_view text);

}  // namespace milvastrin
