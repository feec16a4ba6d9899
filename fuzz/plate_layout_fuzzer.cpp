// Feeds arbitrary bytes to the plate map reader, as a file's lines (split and
// made valid UTF-8) or as raw lines a caller builds itself, and checks that an
// accepted map is a layout the analysis can rely on and that the map editor
// saves as it was read.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "import/plate_layout_file.h"
#include "import/plate_map_draft.h"
#include "import/text_lines.h"
#include "model/plate_layout.h"

namespace {

using milvastrin::PlateLayout;
using milvastrin::WellPosition;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

bool RowMajorSorted(const std::vector<WellPosition>& wells) {
  for (size_t i = 1; i < wells.size(); ++i) {
    const WellPosition& a = wells[i - 1];
    const WellPosition& b = wells[i];
    if (a.Row > b.Row || (a.Row == b.Row && a.Column >= b.Column)) return false;
  }
  return true;
}

void CheckLayout(const PlateLayout& layout) {
  const bool small =
      layout.Rows == milvastrin::kPlateRows && layout.Columns == milvastrin::kPlateColumns;
  const bool middle = layout.Rows == 16 && layout.Columns == 24;
  const bool large =
      layout.Rows == milvastrin::kMaxPlateRows && layout.Columns == milvastrin::kMaxPlateColumns;
  Check(small || middle || large);
  std::array<std::array<bool, milvastrin::kMaxPlateColumns>, milvastrin::kMaxPlateRows> used{};
  const auto take = [&](const std::vector<WellPosition>& wells) {
    Check(RowMajorSorted(wells));
    for (const WellPosition& well : wells) {
      Check(well.Row >= 1 && well.Row <= layout.Rows && well.Column >= 1 &&
            well.Column <= layout.Columns);
      bool& seen = used[static_cast<size_t>(well.Row - 1)][static_cast<size_t>(well.Column - 1)];
      Check(!seen);
      seen = true;
    }
  };
  Check(!layout.CellsWells.empty() && !layout.MediumWells.empty() && !layout.Compounds.empty());
  take(layout.CellsWells);
  take(layout.MediumWells);
  for (size_t i = 0; i < layout.Compounds.size(); ++i) {
    const milvastrin::CompoundLayout& compound = layout.Compounds[i];
    Check(!compound.Name.empty() && compound.Enabled && !compound.DoseError);
    for (size_t j = 0; j < i; ++j) Check(layout.Compounds[j].Name != compound.Name);
    Check(compound.Doses.size() >= milvastrin::kMinDosesPerCompound &&
          compound.Doses.size() <= milvastrin::kMaxDosesPerCompound);
    for (size_t d = 0; d < compound.Doses.size(); ++d) {
      const milvastrin::DoseGroup& group = compound.Doses[d];
      Check(std::isfinite(group.Concentration) && group.Concentration > 0);
      if (d > 0) Check(compound.Doses[d - 1].Concentration > group.Concentration);
      Check(!group.Wells.empty() && group.Wells.size() <= milvastrin::kMaxWellsPerDose);
      take(group.Wells);
    }
  }
}

// An accepted map, taken into the map editor and given back as a file's
// lines, reads as the same map.
void CheckRedrawn(const PlateLayout& layout) {
  milvastrin::PlateLayoutLines reader("redrawn.csv");
  size_t line = 1;
  for (const std::vector<std::string>& fields :
       milvastrin::PlateMapLines(milvastrin::DraftOfLayout(layout)))
    reader.Add(++line, fields);
  const PlateLayout redrawn = reader.Finish();
  Check(redrawn.Rows == layout.Rows && redrawn.Columns == layout.Columns);
  Check(redrawn.CellsWells == layout.CellsWells && redrawn.MediumWells == layout.MediumWells);
  Check(redrawn.Compounds.size() == layout.Compounds.size());
  for (size_t i = 0; i < layout.Compounds.size(); ++i) {
    const milvastrin::CompoundLayout& a = layout.Compounds[i];
    const milvastrin::CompoundLayout& b = redrawn.Compounds[i];
    Check(a.Name == b.Name && a.Doses.size() == b.Doses.size());
    for (size_t d = 0; d < a.Doses.size(); ++d)
      Check(a.Doses[d].Concentration == b.Doses[d].Concentration &&
            a.Doses[d].Wells == b.Doses[d].Wells);
  }
}

void Parse(const milvastrin::TextLines& lines) {
  try {
    const PlateLayout layout = milvastrin::ParsePlateLayout(lines, "map.csv");
    CheckLayout(layout);
    CheckRedrawn(layout);
  } catch (const std::runtime_error& e) {
    // Every fault is one line naming the file.
    const std::string_view message = e.what();
    Check(message.substr(0, 7) == "map.csv" && message.find('\n') == std::string_view::npos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Parse(milvastrin::SplitLines(bytes, milvastrin::InvalidUtf8::Keep));

  // Lines split at LF only and kept byte for byte, invalid UTF-8 included.
  std::vector<std::string> raw;
  size_t start = 0;
  while (start <= bytes.size()) {
    const size_t end = std::min(bytes.find('\n', start), bytes.size());
    raw.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  Parse(milvastrin::TextLines(raw));
  return 0;
}
