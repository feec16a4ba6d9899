#pragma once
// The lines of a text file, held as one buffer and one offset per line: a
// file of nothing but line ends costs a few bytes per line, not a string each.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace milvastrin {

// What SplitLines does with bytes that are not valid UTF-8: a plate file's
// texts are shown whatever they hold, a reader that refuses such text sees
// the bytes themselves.
enum class InvalidUtf8 { AsLatin1, Keep };

// Immutable; copies and WithoutFirst() share the buffer. A line never holds
// its line end. Reading past the last line gives an empty line.
class TextLines {
 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;

    Iterator() = default;
    Iterator(const TextLines* lines, size_t index) : lines_(lines), index_(index) {}
    std::string_view operator*() const { return (*lines_)[index_]; }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++index_;
      return before;
    }
    bool operator==(const Iterator& other) const { return index_ == other.index_; }

   private:
    const TextLines* lines_ = nullptr;
    size_t index_ = 0;
  };

  TextLines() = default;
  // Lines given as texts (tests, callers that build lines themselves); a line
  // may hold any bytes, line-end characters included.
  TextLines(std::initializer_list<std::string_view> lines);
  TextLines(const std::vector<std::string>& lines);

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  std::string_view operator[](size_t index) const;
  std::string_view front() const { return (*this)[0]; }
  // The lines after the first, sharing this buffer.
  TextLines WithoutFirst() const;

  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, count_}; }

 private:
  friend TextLines SplitLines(std::string bytes, InvalidUtf8 invalid);
  struct Storage;
  template <class Range>
  static TextLines FromTexts(const Range& texts);

  std::shared_ptr<const Storage> storage_;
  size_t first_ = 0;
  size_t count_ = 0;
};

// Splits file bytes into lines: CR LF, LF and a lone CR each end a line.
// With AsLatin1, bytes that are not valid UTF-8 are taken as Latin-1 and
// re-encoded, so every line is valid UTF-8; with Keep they stay as they are.
// Valid input is kept in place, without a copy.
TextLines SplitLines(std::string bytes, InvalidUtf8 invalid = InvalidUtf8::AsLatin1);

}  // namespace milvastrin
