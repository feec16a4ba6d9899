#pragma once
// The rules of a plate map, one text each, for the map reader and the map
// editor: a map drawn in the window is refused for the same reasons, in the
// same words, as a map read from a file. Each function gives the fault's text
// without its place (file, line, well), which the caller puts before it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "model/extended.h"

namespace milvastrin {

// The wells of one dose and the doses of one compound a map may give.
inline constexpr int kMaxWellsPerDose = 8;
inline constexpr int kMinDosesPerCompound = 2;
inline constexpr int kMaxDosesPerCompound = 24;

// A compound's name (trimmed): nullopt when it may name one.
std::optional<std::string> CompoundNameFault(std::string_view name);
// A dose as written: its value, or why it is none (empty, not a positive
// number a double holds).
std::variant<Extended, std::string> MapDose(std::string_view doseText);
// A compound well's name (trimmed) and dose as written: its dose, or the
// first fault, the name's before the dose's.
std::variant<Extended, std::string> CompoundWellDose(std::string_view name,
                                                     std::string_view doseText);

// A well past the plate's last row or column.
std::string OutsidePlateFault(int rows, int columns);

// well: "a cells well", "a medium well", "an empty well". The fault of a
// control or empty well given a name or a dose; nullopt when it has neither.
std::optional<std::string> NoCompoundFault(std::string_view well, std::string_view name,
                                           std::string_view doseText);

std::string TooManyWellsFault(std::string_view name, std::string_view doseText);
std::string TooManyDosesFault(std::string_view name);
// line: where the earlier name first stands; none in a map being drawn.
std::string CaseClashFault(std::string_view name, std::string_view known,
                           std::optional<size_t> line);
// "cells", "medium", "compound".
std::string NoWellOfTypeFault(std::string_view type);
// nullopt when the compound has 2 to 24 doses.
std::optional<std::string> DoseCountFault(std::string_view name, size_t doses);

// Names compared as the map compares them: only A..Z fold.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace milvastrin
