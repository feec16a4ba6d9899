/*
 * Keeps a plate map as one MapWell per well in row-major order. MarkWells and MarkCompound never
 * change their input: each builds an edited copy, so the caller keeps the earlier map. Both check
 * every requested well against the plate and the shared map rules before writing, and throw with
 * the well named. MarkCompound first clears its wells through MarkWells, then counts the
 * compound's remaining wells against the limits. PlateMapLines writes the map as file lines, and
 * LayoutOfDraft feeds those lines to PlateLayoutLines, so a drawn map passes the same reader as a
 * saved one.
 */
#include "import/plate_map_draft.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>

#include "import/plate_layout_file.h"
#include "import/plate_map_rules.h"

namespace milvastrin {
namespace {

// Rows and columns count from 1: on an 8 × 12 plate, B3 is (2 − 1) × 12 + (3 − 1) = 14.
size_t IndexOf(const PlateSize& size, WellPosition well) {
  return static_cast<size_t>((well.Row - 1) * size.Columns + (well.Column - 1));
}

// Inverse of IndexOf: index 14 on an 8 × 12 plate gives row 14 / 12 + 1 = 2 and column 14 % 12 + 1
// = 3, which is B3.
WellPosition PositionOf(const PlateSize& size, size_t index) {
  const int i = static_cast<int>(index);
  return {i / size.Columns + 1, i % size.Columns + 1};
}

// Every refused edit throws through here, so each message starts with the well's name, as in "well
// B3: ...".
[[noreturn]] void Refuse(WellPosition well, const std::string& fault) {
  throw std::runtime_error("well " + MapWellName(well) + ": " + fault);
}

// Runs before any well is written, so a span holding a well off the plate changes nothing and
// names the first such well in span order.
void CheckInside(const PlateSize& size, std::span<const WellPosition> wells) {
  for (const WellPosition& well : wells)
    if (well.Row < 1 || well.Row > size.Rows || well.Column < 1 || well.Column > size.Columns)
      Refuse(well, OutsidePlateFault(size.Rows, size.Columns));
}

// Names stay in the order they were first drawn; a name left without wells
// goes.
void KeepDrawnCompounds(PlateMapDraft& draft) {
  std::erase_if(draft.Compounds, [&](const std::string& name) {
    return std::none_of(draft.Wells.begin(), draft.Wells.end(), [&](const MapWell& well) {
      return well.Role == MapRole::Compound && well.Compound == name;
    });
  });
}

// The type word a file line carries; Empty falls through to "empty", and so does any value outside
// the four roles.
const char* TypeWord(MapRole role) {
  switch (role) {
    case MapRole::Cells:
      return "cells";
    case MapRole::Medium:
      return "medium";
    case MapRole::Compound:
      return "compound";
    case MapRole::Empty:
      break;
  }
  return "empty";
}

}  // namespace

PlateMapDraft EmptyPlateMap(PlateSize size) {
  PlateMapDraft draft;
  draft.Size = size;
  // Default MapWells are Empty with no name and dose 0, so the new plate holds no drawn wells.
  draft.Wells.resize(static_cast<size_t>(size.Rows * size.Columns));
  return draft;
}

PlateMapDraft DraftOfLayout(const PlateLayout& layout) {
  PlateMapDraft draft = EmptyPlateMap({layout.Rows, layout.Columns});
  // Roles are written cells, then medium, then compounds, so a well listed more than once keeps
  // the last kind written.
  for (const WellPosition& well : layout.CellsWells)
    draft.Wells[IndexOf(draft.Size, well)].Role = MapRole::Cells;
  for (const WellPosition& well : layout.MediumWells)
    draft.Wells[IndexOf(draft.Size, well)].Role = MapRole::Medium;
  for (const CompoundLayout& compound : layout.Compounds) {
    // Compounds takes the layout's order, which later sets the order of their lines in
    // PlateMapLines.
    draft.Compounds.push_back(compound.Name);
    for (const DoseGroup& group : compound.Doses)
      for (const WellPosition& well : group.Wells)
        draft.Wells[IndexOf(draft.Size, well)] =
            MapWell{MapRole::Compound, compound.Name, group.Concentration};
  }
  return draft;
}

const MapWell& WellOf(const PlateMapDraft& draft, WellPosition well) {
  // at() throws std::out_of_range when the index passes the end of Wells.
  return draft.Wells.at(IndexOf(draft.Size, well));
}

std::string MapWellName(WellPosition well) {
  return PlateRowName(well.Row) + std::to_string(well.Column);
}

std::string MapDoseText(Extended dose) {
  std::array<char, 64> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), dose);
  return std::string(buffer.data(), result.ptr);
}

PlateMapDraft MarkWells(const PlateMapDraft& draft, std::span<const WellPosition> wells,
                        MapRole role) {
  CheckInside(draft.Size, wells);
  PlateMapDraft edited = draft;
  for (const WellPosition& well : wells) {
    MapWell& target = edited.Wells[IndexOf(draft.Size, well)];
    // Resetting the whole MapWell drops any name and dose a former compound well held.
    target = MapWell{};
    // A compound well cannot exist without a name and a dose, so a Compound role here clears the
    // wells to Empty; MarkCompound relies on this to clear before drawing.
    target.Role = role == MapRole::Compound ? MapRole::Empty : role;
  }
  KeepDrawnCompounds(edited);
  return edited;
}

PlateMapDraft MarkCompound(const PlateMapDraft& draft, std::string_view name,
                           std::span<const CompoundDose> doses) {
  std::vector<WellPosition> wells;
  for (const CompoundDose& dose : doses) wells.push_back(dose.Well);
  CheckInside(draft.Size, wells);
  // With no doses nothing is drawn and the map comes back unchanged, after the bounds check.
  if (doses.empty()) return draft;
  // Faults of the name are reported at the edit's first well.
  const WellPosition first = doses.front().Well;
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  if (const auto fault = CompoundNameFault(name)) Refuse(first, *fault);
  // A file holds one line per well: a name across lines could not be saved.
  if (name.find_first_of("\r\n") != std::string_view::npos)
    Refuse(first, "a name cannot hold a line break");
  for (const CompoundDose& dose : doses) {
    // Each dose is written as a file would write it and read back through MapDose, so any value
    // the reader would refuse is refused here, at its own well.
    const std::variant<Extended, std::string> read = MapDose(MapDoseText(dose.Dose));
    if (const auto* fault = std::get_if<std::string>(&read)) Refuse(dose.Well, *fault);
  }

  // Clearing the edit's wells first means their earlier doses, of this or any compound, no longer
  // count toward the limits below.
  PlateMapDraft edited = MarkWells(draft, wells, MapRole::Empty);
  const std::string compound(name);
  // Only a different spelling of the same name clashes; the exact name is simply the compound
  // being extended.
  for (const std::string& known : edited.Compounds)
    if (known != compound && SameNameIgnoringCase(known, compound))
      Refuse(first, CaseClashFault(compound, known, std::nullopt));

  std::map<Extended, int> groups;  // the compound's wells at each dose
  // Counts start from the compound's wells outside this edit: two wells at dose 10 elsewhere give
  // groups {10: 2}.
  for (const MapWell& well : edited.Wells)
    if (well.Role == MapRole::Compound && well.Compound == compound) ++groups[well.Dose];
  // Each well is checked before it is written, so the limits hold after every step: with {10: 8},
  // a ninth well at 10 is refused.
  for (const CompoundDose& dose : doses) {
    MapWell& target = edited.Wells[IndexOf(draft.Size, dose.Well)];
    if (target.Role == MapRole::Compound) --groups[target.Dose];  // drawn twice in this edit
    if (!groups.contains(dose.Dose) && groups.size() >= static_cast<size_t>(kMaxDosesPerCompound))
      Refuse(dose.Well, TooManyDosesFault(compound));
    // A new dose enters at 0 and is raised only once the well limit passes.
    int& count = groups[dose.Dose];
    if (count >= kMaxWellsPerDose)
      Refuse(dose.Well, TooManyWellsFault(compound, MapDoseText(dose.Dose)));
    ++count;
    // A dose whose wells all moved elsewhere in this edit stops counting toward the dose limit.
    std::erase_if(groups, [](const auto& group) { return group.second == 0; });
    target = MapWell{MapRole::Compound, compound, dose.Dose};
  }
  // A new compound joins the end of Compounds; a known one keeps its place.
  if (std::find(edited.Compounds.begin(), edited.Compounds.end(), compound) ==
      edited.Compounds.end())
    edited.Compounds.push_back(compound);
  KeepDrawnCompounds(edited);
  return edited;
}

// lastRow and lastColumn track the furthest well written, so the plate size can be compared with
// what the lines alone imply.
std::vector<std::vector<std::string>> PlateMapLines(const PlateMapDraft& draft) {
  std::vector<std::vector<std::string>> lines;
  int lastRow = 0;
  int lastColumn = 0;
  const auto add = [&](size_t index, const MapWell& well) {
    const WellPosition position = PositionOf(draft.Size, index);
    lastRow = std::max(lastRow, position.Row);
    lastColumn = std::max(lastColumn, position.Column);
    const bool compound = well.Role == MapRole::Compound;
    lines.push_back({MapWellName(position), TypeWord(well.Role), compound ? well.Compound : "",
                     compound ? MapDoseText(well.Dose) : ""});
  };
  // Cells lines come before medium lines, each in row-major order; empty wells get no line of
  // their own.
  for (const MapRole role : {MapRole::Cells, MapRole::Medium})
    for (size_t i = 0; i < draft.Wells.size(); ++i)
      if (draft.Wells[i].Role == role) add(i, draft.Wells[i]);
  for (const std::string& name : draft.Compounds) {
    std::vector<Extended> doses;
    for (const MapWell& well : draft.Wells)
      if (well.Role == MapRole::Compound && well.Compound == name) doses.push_back(well.Dose);
    // Sorting highest first and then dropping adjacent repeats leaves each dose once: 1, 10, 1
    // becomes 10, 1.
    std::sort(doses.begin(), doses.end(), std::greater<>());
    doses.erase(std::unique(doses.begin(), doses.end()), doses.end());
    // Each dose scans the whole plate again, so its wells come out in row-major order.
    for (const Extended dose : doses)
      for (size_t i = 0; i < draft.Wells.size(); ++i)
        if (draft.Wells[i].Role == MapRole::Compound && draft.Wells[i].Compound == name &&
            draft.Wells[i].Dose == dose)
          add(i, draft.Wells[i]);
  }
  // A 16 × 24 plate whose used wells all lie within 8 × 12 gets an empty line at row 16, column
  // 24, so it reads back at its own size.
  if (SmallestPlateHolding(lastRow, lastColumn) != draft.Size) {
    const WellPosition corner{draft.Size.Rows, draft.Size.Columns};
    lines.push_back({MapWellName(corner), "empty", "", ""});
  }
  return lines;
}

PlateLayout LayoutOfDraft(const PlateMapDraft& draft, const std::string& name) {
  // A map opened from a file may hold a name with a carriage return, which a
  // saved line could not keep.
  for (size_t i = 0; i < draft.Wells.size(); ++i)
    if (draft.Wells[i].Compound.find_first_of("\r\n") != std::string::npos)
      throw std::runtime_error(name + ", well " + MapWellName(PositionOf(draft.Size, i)) +
                               ": a name cannot hold a line break");
  PlateLayoutLines reader(name, draft.Size);
  size_t lineNumber = 1;  // the header's
  for (const std::vector<std::string>& fields : PlateMapLines(draft))
    reader.Add(++lineNumber, fields);
  return reader.Finish();
}

}  // namespace milvastrin
