// Feeds arbitrary bytes to the long-table reader, with and without the
// options a screen's table needs, and checks that every plate it gives is a
// layout and readings the analysis can rely on, and every fault one line;
// and that the table split into chunks of two plates reads as the table.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "import/long_table.h"

namespace {

using milvastrin::LongTableOptions;
using milvastrin::TablePlate;

// __builtin_trap ends the process abnormally, so libFuzzer records the input as a crash.
void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// A plate with an error must carry only a one-line message naming the file and the plate. Any
// other plate must have a layout the same size as its readings, at least 8 rows, cells, medium and
// compounds, cells wells inside the plate, and finite absorbances.
void CheckPlate(const TablePlate& plate) {
  if (plate.Error) {
    Check(std::string_view(*plate.Error).starts_with("t.csv, plate \""));
    Check(plate.Error->find('\n') == std::string::npos);
    return;
  }
  const milvastrin::PlateLayout& layout = plate.Layout;
  Check(layout.Rows == plate.Readings.Rows && layout.Columns == plate.Readings.Columns);
  Check(layout.Rows >= 8 && layout.Rows <= milvastrin::kMaxPlateRows);
  Check(!layout.CellsWells.empty() && !layout.MediumWells.empty() && !layout.Compounds.empty());
  for (const milvastrin::WellPosition& well : layout.CellsWells)
    Check(well.Row >= 1 && well.Row <= layout.Rows && well.Column >= 1 &&
          well.Column <= layout.Columns);
  for (int r = 1; r <= plate.Readings.Rows; ++r)
    for (int c = 1; c <= plate.Readings.Columns; ++c)
      Check(std::isfinite(plate.Readings.At(r, c).Absorbance));
}

// The read position sits in a shared_ptr so that every copy of the lambda advances the same count.
// bytes is captured by reference and must outlive the reader. For 10 bytes and a buffer of 4, the
// calls return 4, 4, 2 and then 0.
milvastrin::ByteSource Source(const std::string& bytes) {
  auto at = std::make_shared<size_t>(0);
  return [&bytes, at](char* buffer, size_t size) {
    const size_t count = std::min(size, bytes.size() - *at);
    std::memcpy(buffer, bytes.data() + *at, count);
    *at += count;
    return count;
  };
}

// What a run takes from a plate, in short.
std::string Summary(const TablePlate& plate) {
  // The summary includes the id and the first line, so CheckChunks also requires these to match
  // between the whole table and its chunks. std::to_string keeps six decimals, so smaller
  // differences in absorbance are not seen.
  std::string text = plate.Id + '\n' + std::to_string(plate.FirstLine) + '\n';
  if (plate.Error) return text + *plate.Error;
  for (int r = 1; r <= plate.Readings.Rows; ++r)
    for (int c = 1; c <= plate.Readings.Columns; ++c)
      text += std::to_string(plate.Readings.At(r, c).Absorbance) + ',';
  for (const milvastrin::CompoundLayout& compound : plate.Layout.Compounds)
    text += compound.Name + ':' + std::to_string(compound.Doses.size()) + ',';
  return text;
}

// The plates read, and the fault that ended the table if any.
struct Reading {
  std::vector<std::string> Plates;
  std::string Fault;
};

// Plates read before a TableError are kept, so a fault in the middle still leaves the earlier
// summaries to compare.
Reading Read(const std::string& bytes, const LongTableOptions& options) {
  Reading reading;
  try {
    milvastrin::LongTableReader reader(Source(bytes), "t.csv", options);
    while (const std::optional<TablePlate> plate = reader.Next()) {
      CheckPlate(*plate);
      reading.Plates.push_back(Summary(*plate));
    }
  } catch (const milvastrin::TableError& e) {
    const std::string_view message = e.what();
    Check(message.starts_with("t.csv") && message.find('\n') == std::string_view::npos);
    reading.Fault = e.what();
  }
  return reading;
}

// The table is read a second time as raw plate lines and packed into chunks of two plates, each
// behind a header rebuilt from the reader's header and delimiter.
void CheckChunks(const std::string& bytes, const LongTableOptions& options) {
  const Reading table = Read(bytes, options);
  std::vector<std::string> chunks;
  std::string fault;
  try {
    milvastrin::LongTableReader reader(Source(bytes), "t.csv", options);
    const std::string header = milvastrin::ChunkHeaderLine(reader.HeaderText(), reader.Delimiter());
    size_t plates = 0;
    while (const std::optional<milvastrin::TablePlateLines> plate = reader.NextLines()) {
      // Plates 0, 2, 4 and so on open a new chunk, so five plates give chunks of 2, 2 and 1.
      if (plates++ % 2 == 0) chunks.push_back(header);
      milvastrin::AppendChunkLines(*plate, reader.Delimiter(), chunks.back());
    }
  } catch (const milvastrin::TableError& e) {
    fault = e.what();
  }
  // The line pass must stop with the same message as the full read, or both must end with none.
  Check(fault == table.Fault);
  LongTableOptions chunkOptions = options;
  chunkOptions.ChunkOf = "t.csv";
  chunkOptions.Unsorted = false;
  std::vector<std::string> plates;
  for (const std::string& chunk : chunks) {
    const Reading part = Read(chunk, chunkOptions);
    // Chunks hold only plates the line pass gave before any fault, so each chunk must read without
    // a fault even when the whole table ended in one.
    Check(part.Fault.empty());
    plates.insert(plates.end(), part.Plates.begin(), part.Plates.end());
  }
  Check(plates == table.Plates);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CheckChunks(bytes, {});
  LongTableOptions screen;
  screen.Columns = {"BARCODE", "POSITION", "INTENSITY", "TAG", "DRUG_ID", "CONC"};
  screen.TypeRules = {{"cells", "NC-1"}, {"medium", "B"}, {"compound", "L*"}};
  screen.Size = milvastrin::PlateSizeOfWells(1536);
  // The size's parity decides Unsorted, so the fuzzer covers both settings.
  screen.Unsorted = size % 2 == 1;
  CheckChunks(bytes, screen);
  return 0;
}
