#include "import/table_line_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace milvastrin {
namespace {

// Lines of every length class (empty, short, one larger than a block) over
// several blocks, chained in two interleaved plates, come back as kept.
TEST(TableLineStore, KeepsEveryLineAndItsChainAcrossBlocks) {
  TableLineStore store;
  std::vector<std::string> texts;
  for (size_t i = 0; i < 200'000; ++i)
    texts.push_back(i == 7 ? std::string()
                           : "P" + std::to_string(i % 2) + ",A1," + std::to_string(i));
  texts[100'000] = std::string(5 << 20, 'x');  // past a block
  std::vector<uint64_t> first(2), last(2);
  for (size_t i = 0; i < texts.size(); ++i) {
    const size_t number = i * 1000 + 3;  // varints of several bytes
    const uint64_t address = store.Add(number, texts[i]);
    if (i < 2) {
      first[i] = address;
    } else {
      store.Link(last[i % 2], address);
    }
    last[i % 2] = address;
  }
  for (size_t plate = 0; plate < 2; ++plate) {
    SCOPED_TRACE(plate);
    size_t i = plate;
    for (std::optional<uint64_t> at = first[plate]; at; i += 2) {
      const TableLineStore::Record record = store.At(*at);
      ASSERT_LT(i, texts.size());
      EXPECT_EQ(record.Number, i * 1000 + 3);
      ASSERT_EQ(record.Text, texts[i]);
      at = record.Next;
    }
    EXPECT_EQ(i, texts.size() + plate);
  }
}

}  // namespace
}  // namespace milvastrin
