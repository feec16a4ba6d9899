#pragma once
// The lines of a table held whole (--unsorted), each as its text, its number
// and where the next line of its plate is, in blocks that are never moved: a
// table costs little more than its bytes, where a string per field cost
// several times them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace milvastrin {

class TableLineStore {
 public:
  struct Record {
    size_t Number = 0;
    std::string_view Text;  // valid as long as the store
    std::optional<uint64_t> Next;
  };

  // Keeps a line; returns where it is kept.
  uint64_t Add(size_t number, std::string_view text);
  // The line at to follows the line at from in its plate.
  void Link(uint64_t from, uint64_t to);
  Record At(uint64_t address) const;

 private:
  char* Place(uint64_t address) const;

  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t capacity_ = 0;
  size_t used_ = 0;
};

}  // namespace milvastrin
