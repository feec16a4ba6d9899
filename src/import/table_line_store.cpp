#include "import/table_line_store.h"

#include <algorithm>
#include <cstring>

namespace milvastrin {
namespace {

// A record: the address of the next line of its plate plus 1 (0: none), then
// the line's number and length as base-128 varints, then its text.
constexpr size_t kLinkBytes = sizeof(uint64_t);
constexpr size_t kBlockBytes = size_t{4} << 20;

size_t VarintSize(size_t value) {
  size_t size = 1;
  while (value >= 0x80) {
    value >>= 7;
    ++size;
  }
  return size;
}

char* PutVarint(char* at, size_t value) {
  while (value >= 0x80) {
    *at++ = static_cast<char>((value & 0x7F) | 0x80);
    value >>= 7;
  }
  *at++ = static_cast<char>(value);
  return at;
}

const char* GetVarint(const char* at, size_t& value) {
  value = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(*at++);
    value |= static_cast<size_t>(byte & 0x7F) << shift;
    if (byte < 0x80) return at;
  }
}

}  // namespace

uint64_t TableLineStore::Add(size_t number, std::string_view text) {
  const size_t size = kLinkBytes + VarintSize(number) + VarintSize(text.size()) + text.size();
  if (blocks_.empty() || used_ + size > capacity_) {
    capacity_ = std::max(kBlockBytes, size);
    blocks_.push_back(std::make_unique<char[]>(capacity_));
    used_ = 0;
  }
  // The block in the high half, the place in it in the low: a block is at
  // most one line larger than kBlockBytes, far below 4 GB.
  const uint64_t address = (static_cast<uint64_t>(blocks_.size() - 1) << 32) | used_;
  char* at = blocks_.back().get() + used_;
  std::memset(at, 0, kLinkBytes);
  at = PutVarint(PutVarint(at + kLinkBytes, number), text.size());
  std::memcpy(at, text.data(), text.size());
  used_ += size;
  return address;
}

void TableLineStore::Link(uint64_t from, uint64_t to) {
  const uint64_t stored = to + 1;
  std::memcpy(Place(from), &stored, kLinkBytes);
}

TableLineStore::Record TableLineStore::At(uint64_t address) const {
  const char* at = Place(address);
  uint64_t next = 0;
  std::memcpy(&next, at, kLinkBytes);
  Record record;
  if (next != 0) record.Next = next - 1;
  size_t length = 0;
  at = GetVarint(GetVarint(at + kLinkBytes, record.Number), length);
  record.Text = std::string_view(at, length);
  return record;
}

char* TableLineStore::Place(uint64_t address) const {
  return blocks_[address >> 32].get() + (address & 0xFFFFFFFF);
}

}  // namespace milvastrin
