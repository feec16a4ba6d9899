/*
 * Builds the final standard-output text of a command over its plates, in the format CommandOutput
 * picks: plain text, JSON or CSV. Each plate outcome carries either a run, rendered by the per-run
 * writers, or only an input error, rendered as a short not-calculated entry. Each plate is shown
 * with the options OptionsForFile derives for its own file. When pooling is asked for, every
 * format appends a pooled section after the per-plate part, computed by PoolPlates from the same
 * plate outcomes.
 */
#include <string>

#include "analysis/plate_quality.h"
#include "analysis/result_table.h"
#include "cli/run_report.h"
#include "model/number_format.h"

namespace milvastrin {

namespace {

std::string PooledText(const CliOptions& options, const std::vector<PooledCompound>& pooled) {
  // An empty pool still gets a line, so the reader sees that pooling was asked for but found no
  // compound to pool.
  if (pooled.empty())
    return "\nPooled over plates: none (no compound on two or more completed plates)\n";
  const CalcSettings& settings = options.Settings;
  std::string text = "\nPooled over plates (geometric mean of the IC50s):\n";
  for (const PooledCompound& compound : pooled) {
    text += compound.Name + ": " + std::to_string(compound.Plates) + " plates, " +
            std::to_string(compound.K) + " with an IC50, " + std::to_string(compound.Unavailable) +
            " without\n";
    text += "   IC50: " +
            (compound.IC50 ? FormatFixed(*compound.IC50, settings.IC50Digits) + " " + settings.Units
                           : std::string("unavailable")) +
            "\n";
    // The interval line needs all three values, so a pooled compound with an IC50 but no spread
    // shows only its IC50 line.
    if (compound.CILow && compound.CIHigh && compound.SDLog10)
      text += "   95% CI:  " + FormatGeneral(*compound.CILow, settings.IC50Digits) + ", " +
              FormatGeneral(*compound.CIHigh, settings.IC50Digits) +
              "; SD of log10 IC50: " + FormatGeneral(*compound.SDLog10, 4) + "\n";
  }
  return text;
}

std::string CommandText(const CliOptions& options, const std::vector<PlateOutcome>& plates) {
  std::string text;
  for (const PlateOutcome& plate : plates) {
    // Separates plates by one blank line, with none before the first.
    if (!text.empty()) text += "\n";
    if (plate.Run)
      text += RunToText(OptionsForFile(options, plate.File), *plate.Run);
    else
      text += "File: " + plate.File + "\nNot calculated: " + plate.InputError.value_or("") + "\n";
  }
  if (options.Pool) text += PooledText(options, PoolPlates(plates));
  return text;
}

void WritePlateJson(JsonWriter& json, const CliOptions& options, const PlateOutcome& plate) {
  const CliOptions forFile = OptionsForFile(options, plate.File);
  if (plate.Run)
    WriteRunJson(json, forFile, *plate.Run);
  else
    WriteUnusableFileJson(json, forFile, plate.InputError.value_or(""));
}

std::string CommandJson(const CliOptions& options, const std::vector<PlateOutcome>& plates) {
  JsonWriter json;
  // A single plate without pooling is written as its bare object, so a one-file run gives one JSON
  // object; any other case gives an array.
  if (!options.Pool && plates.size() == 1) {
    WritePlateJson(json, options, plates.front());
    return json.Text();
  }
  // With pooling, the plate array goes under "plates" in a wrapping object that also holds
  // "pooled"; the EndObject after the pooled array closes it.
  if (options.Pool) {
    json.BeginObject();
    json.Key("plates");
  }
  json.BeginArray();
  for (const PlateOutcome& plate : plates) WritePlateJson(json, options, plate);
  json.EndArray();
  if (options.Pool) {
    json.Key("pooled");
    json.BeginArray();
    for (const PooledCompound& compound : PoolPlates(plates)) {
      json.BeginObject(true);
      json.Key("name");
      json.String(compound.Name);
      json.Key("plates");
      json.Integer(compound.Plates);
      json.Key("k");
      json.Integer(compound.K);
      json.Key("unavailable");
      json.Integer(compound.Unavailable);
      json.Key("ic50");
      json.Number(compound.IC50);
      json.Key("ci_low");
      json.Number(compound.CILow);
      json.Key("ci_high");
      json.Number(compound.CIHigh);
      json.Key("sd_log10");
      json.Number(compound.SDLog10);
      json.Key("units");
      json.String(options.Settings.Units);
      json.EndObject();
    }
    json.EndArray();
    json.EndObject();
  }
  return json.Text();
}

// A plate without compound lines still gets one line: its file and why.
std::vector<std::string> PlateOnlyCells(const std::string& file, const std::string& zPrime,
                                        const std::string& messages) {
  // Sized to the header so this line has as many columns as a compound line: the file goes first,
  // Z' second to last, the messages last; with a 10-column header, cells 0, 8 and 9 are filled and
  // the rest stay empty.
  std::vector<std::string> cells(ResultTableHeader().size());
  cells.front() = file;
  cells[cells.size() - 2] = zPrime;
  cells.back() = messages;
  return cells;
}

std::string PlateCsv(const PlateOutcome& plate) {
  // Without a run the outcome holds an input error, which fills the messages cell after "error: ",
  // with no Z'.
  if (!plate.Run) return CsvLine(PlateOnlyCells(plate.File, "", "error: " + *plate.InputError));
  const CliRun& run = *plate.Run;
  const PlateQuality quality = ComputePlateQuality(run.State);
  // An unfinished run gives one plate line: its messages joined, then the ending error after " |
  // ", or the error alone when there were no messages.
  if (!run.Completed()) {
    std::string messages = JoinedMessages(run.Messages);
    if (run.Error) messages += (messages.empty() ? "" : " | ") + ("error: " + *run.Error);
    // Z' is shown only when the run got past the row checks, so a stop before the controls leaves
    // the cell empty.
    const std::string zPrime =
        run.ControlsComputed && quality.ZPrime ? TableNumber(*quality.ZPrime) : "";
    return CsvLine(PlateOnlyCells(plate.File, zPrime, messages));
  }
  std::string lines;
  // One line per visible row, numbered from 1: row index 0 is row 1.
  for (size_t i = 0; i < kPlateRows; ++i) {
    if (!run.Output.Rows[i].Visible) continue;
    lines += CsvLine(ResultTableCells(plate.File, static_cast<int>(i + 1), run.State.results[i],
                                      run.State.settings, quality,
                                      CompoundMessages(run.Messages, run.Output, i)));
  }
  // When no row is visible, the plate still gets one line with its Z' and all its messages.
  if (lines.empty())
    lines = CsvLine(PlateOnlyCells(plate.File, quality.ZPrime ? TableNumber(*quality.ZPrime) : "",
                                   JoinedMessages(run.Messages)));
  return lines;
}

std::string CommandCsv(const CliOptions& options, const std::vector<PlateOutcome>& plates) {
  std::string csv = CsvLine(ResultTableHeader());
  for (const PlateOutcome& plate : plates) csv += PlateCsv(plate);
  if (!options.Pool) return csv;
  // A blank line and a second header start the pooled table, so the two tables can be told apart
  // in one file.
  csv += "\r\n";
  csv += CsvLine(
      {"name", "plates", "k", "unavailable", "ic50", "ci_low", "ci_high", "sd_log10", "units"});
  // A missing value becomes an empty cell.
  const auto cell = [](const std::optional<Extended>& value) {
    return value ? TableNumber(*value) : std::string();
  };
  for (const PooledCompound& compound : PoolPlates(plates))
    csv += CsvLine({compound.Name, std::to_string(compound.Plates), std::to_string(compound.K),
                    std::to_string(compound.Unavailable), cell(compound.IC50), cell(compound.CILow),
                    cell(compound.CIHigh), cell(compound.SDLog10), options.Settings.Units});
  return csv;
}

}  // namespace

std::string CommandOutput(const CliOptions& options, const std::vector<PlateOutcome>& plates) {
  // Text is handled after the switch, so any Format not matched by a case also gives text.
  switch (options.Format) {
    case OutputFormat::Json:
      return CommandJson(options, plates);
    case OutputFormat::Csv:
      return CommandCsv(options, plates);
    case OutputFormat::Text:
      break;
  }
  return CommandText(options, plates);
}

}  // namespace milvastrin
