#include "import/text_lines.h"

#include <limits>
#include <utility>

namespace milvastrin {

// Line i runs from the end of line i - 1 plus its line end up to Ends[i]: one
// offset per line. Offsets take 4 bytes while the text allows, so a file of
// bare LFs needs about five times its size.
struct TextLines::Storage {
  std::string Text;
  std::vector<uint32_t> Ends32;
  std::vector<uint64_t> Ends64;

  explicit Storage(std::string text, size_t lineCount) : Text(std::move(text)) {
    if (Text.size() <= std::numeric_limits<uint32_t>::max())
      Ends32.reserve(lineCount);
    else
      Ends64.reserve(lineCount);
  }
  void AddEnd(size_t end) {
    if (Text.size() <= std::numeric_limits<uint32_t>::max())
      Ends32.push_back(static_cast<uint32_t>(end));
    else
      Ends64.push_back(end);
  }
  size_t End(size_t line) const {
    return Ends64.empty() ? Ends32[line] : static_cast<size_t>(Ends64[line]);
  }
  size_t Begin(size_t line) const {
    if (line == 0) return 0;
    const size_t end = End(line - 1);
    const bool crlf = Text[end] == '\r' && end + 1 < Text.size() && Text[end + 1] == '\n';
    return end + (crlf ? 2 : 1);
  }
};

namespace {

// Length of the valid UTF-8 sequence at bytes[pos], or 0 when there is none
// (overlong forms, surrogates and code points above U+10FFFF are invalid).
size_t Utf8SequenceLength(std::string_view bytes, size_t pos) {
  const auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = at(pos);
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (pos + length > bytes.size()) return 0;
  if (at(pos + 1) < low || at(pos + 1) > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if (at(pos + i) < 0x80 || at(pos + i) > 0xBF) return 0;
  return length;
}

// Calls latin1(byte) for each byte outside a valid UTF-8 sequence and
// valid(text) for the runs between them.
template <class Valid, class Latin1>
void WalkUtf8(std::string_view bytes, Valid valid, Latin1 latin1) {
  size_t runStart = 0;
  size_t pos = 0;
  while (pos < bytes.size()) {
    if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const size_t length = Utf8SequenceLength(bytes, pos);
    if (length > 0) {
      pos += length;
      continue;
    }
    valid(bytes.substr(runStart, pos - runStart));
    latin1(static_cast<unsigned char>(bytes[pos]));
    runStart = ++pos;
  }
  valid(bytes.substr(runStart));
}

// Latin-1 bytes become U+0080..U+00FF in two bytes; line ends are untouched.
std::string ToUtf8(std::string bytes) {
  size_t latin1Count = 0;
  WalkUtf8(
      bytes, [](std::string_view) {}, [&](unsigned char) { ++latin1Count; });
  if (latin1Count == 0) return bytes;
  std::string out;
  out.reserve(bytes.size() + latin1Count);
  WalkUtf8(
      bytes, [&](std::string_view run) { out.append(run); },
      [&](unsigned char byte) {
        out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
        out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
      });
  return out;
}

// Calls lineEnd(pos) at the end of every line: at its CR, LF or CR LF, or at
// the end of the text for a last line without a line end.
template <class LineEnd>
void ForEachLineEnd(std::string_view text, LineEnd lineEnd) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = start;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    lineEnd(end);
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
}

}  // namespace

TextLines SplitLines(std::string bytes, InvalidUtf8 invalid) {
  std::string text = invalid == InvalidUtf8::AsLatin1 ? ToUtf8(std::move(bytes)) : std::move(bytes);
  size_t count = 0;
  ForEachLineEnd(text, [&](size_t) { ++count; });
  auto storage = std::make_shared<TextLines::Storage>(std::move(text), count);
  ForEachLineEnd(storage->Text, [&](size_t end) { storage->AddEnd(end); });
  TextLines lines;
  lines.storage_ = std::move(storage);
  lines.count_ = count;
  return lines;
}

namespace {

template <class Range>
std::string JoinLines(const Range& lines) {
  size_t size = 0;
  for (const auto& line : lines) size += line.size() + 1;
  std::string text;
  text.reserve(size);
  for (const auto& line : lines) {
    text.append(line);
    text.push_back('\n');
  }
  return text;
}

}  // namespace

template <class Range>
TextLines TextLines::FromTexts(const Range& texts) {
  auto storage = std::make_shared<Storage>(JoinLines(texts), texts.size());
  size_t end = 0;
  for (const auto& text : texts) {
    end += text.size();
    storage->AddEnd(end++);  // at the '\n' that JoinLines put after it
  }
  TextLines lines;
  lines.storage_ = std::move(storage);
  lines.count_ = texts.size();
  return lines;
}

TextLines::TextLines(std::initializer_list<std::string_view> lines) : TextLines(FromTexts(lines)) {}

TextLines::TextLines(const std::vector<std::string>& lines) : TextLines(FromTexts(lines)) {}

std::string_view TextLines::operator[](size_t index) const {
  if (index >= count_) return {};
  const size_t line = first_ + index;
  const size_t begin = storage_->Begin(line);
  return std::string_view(storage_->Text).substr(begin, storage_->End(line) - begin);
}

TextLines TextLines::WithoutFirst() const {
  TextLines rest = *this;
  if (rest.count_ > 0) {
    ++rest.first_;
    --rest.count_;
  }
  return rest;
}

}  // namespace milvastrin
