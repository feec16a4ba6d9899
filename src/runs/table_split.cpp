#include "runs/table_split.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "import/long_table_file.h"
#include "output/safe_file.h"

namespace milvastrin {

namespace {

std::string ChunkName(size_t number) {
  std::string name = std::to_string(number);
  if (name.size() < 4) name.insert(0, 4 - name.size(), '0');
  return name + ".csv";
}

}  // namespace

std::vector<TableChunk> SplitTable(const std::string& table, const LongTableOptions& options,
                                   size_t chunkPlates, const std::string& dir) {
  LongTableReader reader(OpenTableFile(table, options.MaxBytes), table, options);
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) throw std::runtime_error("Cannot write the chunks to " + dir + ": " + error.message());
  const char delimiter = reader.Delimiter();
  const std::string header = ChunkHeaderLine(reader.HeaderText(), delimiter);

  std::vector<TableChunk> chunks;
  std::string text;
  size_t plates = 0;
  const auto write = [&]() {
    const std::string path = (std::filesystem::path(dir) / ChunkName(chunks.size() + 1)).string();
    WriteFileSafely(path, "chunk of " + table, text);
    chunks.push_back({path, plates});
    plates = 0;
  };
  while (std::optional<TablePlateLines> plate = reader.NextLines()) {
    if (plates == 0) text = header;
    AppendChunkLines(*plate, delimiter, text);
    if (++plates == chunkPlates) write();
  }
  if (plates > 0) write();
  return chunks;
}

std::string ChunkList(const std::vector<TableChunk>& chunks) {
  std::string list;
  for (const TableChunk& chunk : chunks)
    list += chunk.Path + '\t' + std::to_string(chunk.Plates) + '\n';
  return list;
}

}  // namespace milvastrin
