#pragma once
// One plate's run as a JSON object: the settings it ran with, the controls,
// plate quality, every compound written before the run ended, the outliers
// and the messages. The same object for the command-line tool, and for
// anything else that saves or hands on a run.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/analysis_context.h"
#include "analysis/calculation_run.h"
#include "analysis/curve_comparison.h"
#include "analysis/growth_metrics.h"
#include "import/plate_import.h"
#include "model/assay_model.h"
#include "model/json_writer.h"
#include "model/well_name.h"

namespace milvastrin {

struct WellValue {
  WellPosition Well;
  Extended Value = 0;
};

// What the object says beside the model: where the plate came from, the hand
// edits it ran with and how the run ended.
struct RunRecord {
  std::string File;
  // A plate of a long table: its identifier, written beside the file.
  std::optional<std::string> Plate;
  std::string ImportKind;  // "genesis", "procedure-summary", "delimited"
  std::vector<WellPosition> Discards;
  std::vector<WellValue> Edits;
  std::optional<uint64_t> Seed;       // the seed the bootstrap used
  std::optional<int> ReferenceStart;  // field of the subtracted reference block
  std::optional<std::string> Layout;  // the plate map's file, as given
  bool Completed = false;
  std::optional<std::string> Error;  // what ended the run early
  bool ControlsComputed = false;     // the run got past the row checks
  // Rows whose record and texts were complete when the run ended (all
  // enabled rows of a completed run, RunOutput::RowFinished).
  std::vector<bool> RowsWritten = std::vector<bool>(kPlateRows);
  // The time-zero plate's file, as given, and the growth numbers of each
  // compound slot (empty without a time-zero plate).
  std::optional<std::string> TimeZero;
  std::vector<std::optional<GrowthMetrics>> Growth;
  // --compare: the compounds compared two by two ("comparisons").
  std::optional<std::vector<NamedComparison>> Comparisons;
};

void WriteRunJson(JsonWriter& json, const RunRecord& record, const AssayState& state,
                  const RunOutput& output, std::span<const ReportedMessage> messages);

// A file that could not be used: the same keys, nothing calculated.
void WriteUnusableFileJson(JsonWriter& json, const RunRecord& record, const CalcSettings& settings,
                           const std::string& error);

// The words of the options in every file the program writes.
inline constexpr std::array<const char*, 3> kMethodNames{"two-point", "linear", "nonlinear"};
inline constexpr std::array<const char*, 4> kYScaleNames{"linear", "probit", "logit", "log10"};
inline constexpr std::array<const char*, 4> kXScaleNames{"linear", "log10", "log5", "log2"};
// CurveModel::Hill3, CurveModel::Hill4.
inline constexpr std::array<const char*, 2> kModelNames{"hill3", "hill4"};

// A compound's "doses" and "points" arrays.
void WriteDosesAndPoints(JsonWriter& json, const CompoundResult& record);

// The option fields "method" to "digits", in this order.
void WriteCalcOptionFields(JsonWriter& json, const CalcSettings& settings);

// "B", "AF"; row 1..32.
std::string RowName(int row);

}  // namespace milvastrin
