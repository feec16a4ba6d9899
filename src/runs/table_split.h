#pragma once
// Splitting a long table into files of whole plates, so that each file can be
// one job of a workflow: "milvastrin-cli split-table".

#include <cstddef>
#include <string>
#include <vector>

#include "import/long_table.h"

namespace milvastrin {

struct TableChunk {
  std::string Path;
  size_t Plates = 0;
};

// Reads table as a run reads it (the same faults end it) and writes its plates
// in their order, chunkPlates to a file, as dir/0001.csv, dir/0002.csv, ...:
// the header and each plate's lines as the table holds them, each with its
// line number in the table as one more field (kChunkLineColumn), so that a
// run of a chunk with ChunkOf names the table's lines. A chunk is written
// as soon as it is full: a sorted table is read once, holding one chunk. Each
// chunk's plates are together, so a chunk of an unsorted table is sorted.
// The chunks go to a new folder beside dir, which takes dir's place only
// when every chunk is written: dir then holds this split alone (the chunks of
// an earlier one are removed), and after a fault it is as it was. dir must be
// new, empty or hold nothing but chunks (never the table).
// Throws TableError, or std::runtime_error when a chunk cannot be written.
std::vector<TableChunk> SplitTable(const std::string& table, const LongTableOptions& options,
                                   size_t chunkPlates, const std::string& dir);

// The list of chunks as split-table writes it: "PATH<TAB>PLATES" a line.
std::string ChunkList(const std::vector<TableChunk>& chunks);

}  // namespace milvastrin
