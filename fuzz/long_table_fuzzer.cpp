// Feeds arbitrary bytes to the long-table reader, with and without the
// options a screen's table needs, and checks that every plate it gives is a
// layout and readings the analysis can rely on, and every fault one line.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "import/long_table.h"

namespace {

using milvastrin::LongTableOptions;
using milvastrin::TablePlate;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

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

void Read(const std::string& bytes, const LongTableOptions& options) {
  auto at = std::make_shared<size_t>(0);
  const milvastrin::ByteSource source = [&bytes, at](char* buffer, size_t size) {
    const size_t count = std::min(size, bytes.size() - *at);
    std::memcpy(buffer, bytes.data() + *at, count);
    *at += count;
    return count;
  };
  try {
    milvastrin::LongTableReader reader(source, "t.csv", options);
    while (const std::optional<TablePlate> plate = reader.Next()) CheckPlate(*plate);
  } catch (const milvastrin::TableError& e) {
    const std::string_view message = e.what();
    Check(message.starts_with("t.csv") && message.find('\n') == std::string_view::npos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Read(bytes, {});
  LongTableOptions screen;
  screen.Columns = {"BARCODE", "POSITION", "INTENSITY", "TAG", "DRUG_ID", "CONC"};
  screen.TypeRules = {{"cells", "NC-1"}, {"medium", "B"}, {"compound", "L*"}};
  screen.Size = milvastrin::PlateSizeOfWells(1536);
  screen.Unsorted = size % 2 == 1;
  Read(bytes, screen);
  return 0;
}
