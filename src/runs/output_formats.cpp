/*
 * Builds a run's output in four formats, as pieces that fit together. OutputOpening writes what
 * goes before any plate, PlatePiece formats one plate's outcome, and OutputClosing closes what the
 * opening opened and adds the pooled compounds. The opening, the pieces and the closing must be
 * given the same plateCount and options.Pool, because JSON nesting and indentation depend on both.
 * A CSV line is the result-table columns with four additions: the curve-area and growth columns,
 * then the seed, all placed before the final messages column; a table's plate identifier after the
 * file; and the per-dose triplet columns at the end. PoolEntries supplies the pool, and
 * PooledOutput prints it for the pool command.
 */
#include "runs/output_formats.h"

#include <algorithm>
#include <string>

#include "analysis/plate_quality.h"
#include "analysis/result_table.h"
#include "model/json_writer.h"
#include "model/machine_number.h"
#include "model/number_format.h"
#include "output/growth_table.h"
#include "output/pooled_growth.h"
#include "output/run_json.h"

namespace milvastrin {

namespace {

// Takes cells by value and returns the extended copy, so calls can be nested or applied to
// temporaries.
std::vector<std::string> WithDoses(std::vector<std::string> cells,
                                   const std::vector<std::string>& doseCells) {
  cells.insert(cells.end(), doseCells.begin(), doseCells.end());
  return cells;
}

std::string PooledText(const std::vector<PooledCompound>& pooled, const std::string& units,
                       int digits) {
  // An empty pool still gets an explanatory line. Both branches start with a newline, which
  // PooledOutput strips when nothing comes before it.
  if (pooled.empty())
    return "\nPooled over plates: none (no compound on two or more completed plates)\n";
  std::string text = "\nPooled over plates (geometric mean of the IC50s):\n";
  for (const PooledCompound& compound : pooled) {
    text += compound.Name + ": " + std::to_string(compound.Plates) + " plates, " +
            std::to_string(compound.K) + " with an IC50, " + std::to_string(compound.Unavailable) +
            " without";
    // The extrapolated count is shown only when some IC50s were left out of the mean.
    if (compound.Extrapolated > 0)
      text += ", " + std::to_string(compound.Extrapolated) + " extrapolated left out";
    text += "\n   IC50: " +
            (compound.IC50 ? FormatFixed(*compound.IC50, digits) + " " + units
                           : std::string("unavailable")) +
            "\n";
    // The CI and SD line is written only when all three values are set; if any one is missing, the
    // whole line is left out.
    if (compound.CILow && compound.CIHigh && compound.SDLog10)
      text += "   95% CI:  " + FormatGeneral(*compound.CILow, digits) + ", " +
              FormatGeneral(*compound.CIHigh, digits) +
              "; SD of log10 IC50: " + FormatGeneral(*compound.SDLog10, 4) + "\n";
    text += PooledGrowthText(compound, units);
  }
  return text;
}

void WritePooledCompound(JsonWriter& json, const PooledCompound& compound,
                         const std::string& units) {
  json.BeginObject(true);
  json.Key("name");
  json.String(compound.Name);
  json.Key("plates");
  json.Integer(compound.Plates);
  json.Key("k");
  json.Integer(compound.K);
  json.Key("unavailable");
  json.Integer(compound.Unavailable);
  json.Key("extrapolated");
  json.Integer(compound.Extrapolated);
  json.Key("ic50");
  json.Number(compound.IC50);
  json.Key("ci_low");
  json.Number(compound.CILow);
  json.Key("ci_high");
  json.Number(compound.CIHigh);
  json.Key("sd_log10");
  json.Number(compound.SDLog10);
  json.Key("units");
  json.String(units);
  // Compounds without growth data get no growth members, so pooled objects from runs without a
  // time-zero plate keep only the fixed keys.
  if (!compound.Growth.empty()) WritePooledGrowth(json, compound);
  json.EndObject();
}

std::string PooledJsonArray(const std::vector<PooledCompound>& pooled, const std::string& units,
                            size_t depth) {
  // OutputClosing and PooledOutput pass depth 1, because the array sits under the "pooled" key of
  // a top-level object.
  JsonWriter json(depth);
  json.BeginArray();
  for (const PooledCompound& compound : pooled) WritePooledCompound(json, compound, units);
  json.EndArray();
  return json.Text();
}

std::string PooledJsonLines(const std::vector<PooledCompound>& pooled, const std::string& units) {
  std::string lines;
  for (const PooledCompound& compound : pooled) {
    // Each compound gets its own writer and so its own text, wrapped as {"pooled": {...}}, and
    // these texts are concatenated in pool order.
    JsonWriter json;
    json.BeginObject(true);
    json.Key("pooled");
    WritePooledCompound(json, compound, units);
    json.EndObject();
    lines += json.Text();
  }
  return lines;
}

std::string PooledCsv(const std::vector<PooledCompound>& pooled, const std::string& units,
                      bool header) {
  std::string csv;
  // Growth columns only when some plate had a time-zero plate.
  const bool growth = std::any_of(pooled.begin(), pooled.end(),
                                  [](const PooledCompound& c) { return !c.Growth.empty(); });
  // This order must match the cells built for each compound below, or values fall under the wrong
  // header.
  std::vector<std::string> names{"name", "plates", "k",       "unavailable", "extrapolated",
                                 "ic50", "ci_low", "ci_high", "sd_log10",    "units"};
  // If any compound has growth data, every row takes the growth columns, whether or not its own
  // Growth is empty.
  if (growth) names = WithDoses(names, PooledGrowthHeader());
  if (header) csv += CsvLine(names);
  // A missing value becomes an empty cell rather than a zero.
  const auto cell = [](const std::optional<Extended>& value) {
    return value ? TableNumber(*value) : std::string();
  };
  for (const PooledCompound& compound : pooled) {
    std::vector<std::string> cells{compound.Name,
                                   std::to_string(compound.Plates),
                                   std::to_string(compound.K),
                                   std::to_string(compound.Unavailable),
                                   std::to_string(compound.Extrapolated),
                                   cell(compound.IC50),
                                   cell(compound.CILow),
                                   cell(compound.CIHigh),
                                   cell(compound.SDLog10),
                                   units};
    if (growth) cells = WithDoses(cells, PooledGrowthCells(compound));
    csv += CsvLine(cells);
  }
  return csv;
}

// The plate object indented for where it stands: alone, in the array of
// plates, or in the array under "plates".
std::string PlateJson(const RunOptions& options, const PlateOutcome& plate, size_t depth,
                      bool compact) {
  // The record uses the options for this file. Only the unusable-file path reads Settings from the
  // command-wide options.
  const RunOptions forFile = OptionsForFile(options, plate.File);
  // JSON Lines needs each plate on one line; the other JSON uses indentation at the depth the
  // plate object sits.
  JsonWriter json = compact ? JsonWriter::OneLine() : JsonWriter(depth);
  if (plate.Run) {
    RunRecord record = RecordOf(forFile, *plate.Run);
    // A plate taken from a long table records its identifier and is marked with the import kind
    // "table".
    if (plate.Plate) {
      record.Plate = plate.Plate;
      record.ImportKind = "table";
    }
    WriteRunJson(json, record, plate.Run->State, plate.Run->Output, plate.Run->Messages);
  } else {
    // A file that could not be read still gets an object, carrying the input error text, or an
    // empty text when none is set.
    RunRecord record = UnusableFileRecord(forFile);
    record.Plate = plate.Plate;
    WriteUnusableFileJson(json, record, options.Settings, plate.InputError.value_or(""));
  }
  return json.Text();
}

size_t PlateDepth(const RunOptions& options, size_t plateCount) {
  // Depth 2 is inside the "plates" array of the pooled object, 1 is inside a bare top-level array,
  // and 0 is a lone plate.
  if (options.Pool) return 2;
  return plateCount > 1 ? 1 : 0;
}

// The table's columns with the seed before the messages, which stay last.
std::vector<std::string> WithSeed(std::vector<std::string> cells, const std::string& seed) {
  // Requires a non-empty row. For example, [file, ..., zPrime, messages] becomes [file, ...,
  // zPrime, seed, messages].
  cells.insert(cells.end() - 1, seed);
  return cells;
}

// The per-dose columns of a plate map: as many as its compound of most doses.
// The fixed design keeps the CSV it always had.
int MapDoseColumns(const RunOptions& options) {
  // A table's plates have maps of their own, known only as they come.
  if (!options.Layout || !options.TableFiles.empty()) return 0;
  // For example, compounds with 6 and 8 doses give 8 dose columns, and shorter compounds leave the
  // rest empty.
  size_t doses = 0;
  for (const CompoundLayout& compound : options.Layout->Compounds)
    doses = std::max(doses, compound.Doses.size());
  return static_cast<int>(doses);
}

// The area under the curve, and the growth numbers of a run with a
// time-zero plate, go before the seed.
struct ExtraColumns {
  bool Growth = false;
  int GrowthDoses = 0;
};

ExtraColumns ExtraColumnsOf(const RunOptions& options) {
  // Growth columns appear only with a time-zero file. They take the map's dose count, or
  // kDosesPerRow for the fixed design; this is 0 when table files bring their own maps.
  return {!options.TimeZeroFile.empty(), options.Layout ? MapDoseColumns(options) : kDosesPerRow};
}

std::vector<std::string> ExtraHeader(const ExtraColumns& extra) {
  std::vector<std::string> header = CurveAreaHeader();
  // WithDoses returns a new vector, which is swapped into header.
  if (extra.Growth) WithDoses(header, GrowthHeader(extra.GrowthDoses)).swap(header);
  return header;
}

std::vector<std::string> WithExtra(std::vector<std::string> cells,
                                   const std::vector<std::string>& extra) {
  // Because WithSeed is applied after this, a row reads ..., extras, seed, messages.
  cells.insert(cells.end() - 1, extra.begin(), extra.end());
  return cells;
}

// A table's plate: its identifier after the file.
std::vector<std::string> WithPlate(std::vector<std::string> cells,
                                   const std::optional<std::string>& plate) {
  // Inserted at index 1, right after the file column. Rows without a plate identifier are
  // unchanged.
  if (plate) cells.insert(cells.begin() + 1, *plate);
  return cells;
}

std::vector<std::string> CsvHeader(int doseColumns, const ExtraColumns& extra, bool tables) {
  // The same nesting order is applied to every data line in PlateCsv and PlateOnlyCells, so
  // headers and cells keep the same positions.
  std::vector<std::string> header =
      WithPlate(WithSeed(WithExtra(ResultTableHeader(), ExtraHeader(extra)), "seed"),
                tables ? std::optional<std::string>("plate") : std::nullopt);
  return doseColumns > 0 ? WithDoses(header, TripletTableHeader(doseColumns)) : header;
}

// A run without a seed gets an empty seed cell.
std::string SeedCell(const PlateRun& run) { return run.Seed ? std::to_string(*run.Seed) : ""; }

// A plate without compound lines still gets one line: its file and why.
std::vector<std::string> PlateOnlyCells(const std::string& file, const std::string& zPrime,
                                        const std::string& messages, const std::string& seed,
                                        int doseColumns, const ExtraColumns& extra) {
  // Starts from blanks the width of the result table, then fills the file (first), Z' (second to
  // last) and messages (last) in the header's positions.
  std::vector<std::string> cells(ResultTableHeader().size());
  cells.front() = file;
  cells[cells.size() - 2] = zPrime;
  cells.back() = messages;
  // Blank extra cells, as many as the extra header has, keep this line as wide as the header.
  cells = WithSeed(WithExtra(cells, std::vector<std::string>(ExtraHeader(extra).size())), seed);
  // Pads with one empty cell per dose-column header, so every line has the header's column count.
  cells.resize(cells.size() + TripletTableHeader(doseColumns).size());
  return cells;
}

std::string PlateCsv(const PlateOutcome& plate, int doseColumns, const ExtraColumns& extra) {
  // A table's plate: its identifier after the file, on every line.
  const auto line = [&plate](const std::vector<std::string>& cells) {
    return CsvLine(WithPlate(cells, plate.Plate));
  };
  // Relies on InputError being set whenever Run is absent, as RunPlateJob does.
  if (!plate.Run)
    return line(
        PlateOnlyCells(plate.File, "", "error: " + *plate.InputError, "", doseColumns, extra));
  const PlateRun& run = *plate.Run;
  // Plate quality is computed once and shared by every compound line of the plate.
  const PlateQuality quality = ComputePlateQuality(run.State);
  std::string lines;
  // One CurveAreaNodes object is passed to the CurveAreaCells call of every row of the plate.
  CurveAreaNodes areaNodes;
  for (size_t i = 0; i < run.RowsWritten.size(); ++i) {
    // Only rows marked as written produce a line.
    if (!run.RowsWritten[i]) continue;
    std::vector<std::string> extraCells =
        CurveAreaCells(run.State.results[i], run.State.settings, areaNodes);
    if (extra.Growth) {
      // Growth may be shorter than the results or empty for a row. GrowthCells then receives a
      // null pointer.
      const GrowthMetrics* growth =
          i < run.Growth.size() && run.Growth[i] ? &*run.Growth[i] : nullptr;
      extraCells = WithDoses(extraCells, GrowthCells(growth, extra.GrowthDoses));
    }
    std::vector<std::string> cells =
        WithSeed(WithExtra(ResultTableCells(plate.File, CompoundPlateRow(run.State, i).value_or(0),
                                            run.State.results[i], run.State.settings, quality,
                                            CompoundMessages(run.Messages, run.Output, i)),
                           extraCells),
                 SeedCell(run));
    if (doseColumns > 0)
      cells = WithDoses(cells, TripletTableCells(run.State.results[i], doseColumns));
    lines += line(cells);
  }
  // An incomplete run gives the compound lines written so far, then one plate line explaining the
  // stop.
  if (!run.Completed()) {
    // The plate's own line says why the run ended.
    std::string messages = JoinedMessages(run.Messages);
    // For example, the messages "low signal" and the error "x" become "low signal | error: x".
    // With no messages, only "error: x" is written.
    if (run.Error) messages += (messages.empty() ? "" : " | ") + ("error: " + *run.Error);
    const std::string zPrime =
        run.ControlsComputed && quality.ZPrime ? TableNumber(*quality.ZPrime) : "";
    return lines +
           line(PlateOnlyCells(plate.File, zPrime, messages, SeedCell(run), doseColumns, extra));
  }
  // A completed run with no written rows still gets one line, carrying its Z' and messages.
  if (lines.empty())
    lines = line(PlateOnlyCells(plate.File, quality.ZPrime ? TableNumber(*quality.ZPrime) : "",
                                JoinedMessages(run.Messages), SeedCell(run), doseColumns, extra));
  return lines;
}

}  // namespace

std::string RunToJson(const RunOptions& options, const PlateRun& run) {
  // Depth 0 and non-compact give the indented lone-plate object. No input error and no table
  // identifier are set.
  PlateOutcome plate{options.PlateFile, std::nullopt, run, std::nullopt};
  return PlateJson(options, plate, 0, false);
}

std::string OutputOpening(const RunOptions& options, size_t plateCount) {
  switch (options.Format) {
    case OutputFormat::Json:
      // Opens the object and its "plates" array. OutputClosing must then close the array and add
      // "pooled".
      if (options.Pool) return "{\n  \"plates\": [";
      return plateCount > 1 ? "[" : "";
    case OutputFormat::Csv:
      // The plate column is added only when table files are given, matching the WithPlate
      // insertion in PlateCsv.
      return options.NoHeader ? ""
                              : CsvLine(CsvHeader(MapDoseColumns(options), ExtraColumnsOf(options),
                                                  !options.TableFiles.empty()));
    case OutputFormat::Jsonl:
    // JSON Lines and text need nothing before the first plate.
    case OutputFormat::Text:
      break;
  }
  return "";
}

std::string PlatePiece(const RunOptions& options, const PlateOutcome& plate, size_t index,
                       size_t plateCount) {
  switch (options.Format) {
    case OutputFormat::Json: {
      const size_t depth = PlateDepth(options, plateCount);
      const std::string object = PlateJson(options, plate, depth, false);
      if (depth == 0) return object;
      // The first element starts on a new line and later ones follow a comma. At depth 2 each
      // object is indented by 4 spaces.
      return (index > 0 ? ",\n" : "\n") + std::string(2 * depth, ' ') + object;
    }
    case OutputFormat::Jsonl:
      return PlateJson(options, plate, 0, true);
    case OutputFormat::Csv:
      return PlateCsv(plate, MapDoseColumns(options), ExtraColumnsOf(options));
    case OutputFormat::Text:
      break;
  }
  // An unusable file prints its name, its table plate if any, and why it was not calculated.
  const std::string text =
      plate.Run ? RunToText(OptionsForFile(options, plate.File), *plate.Run)
                : "File: " + plate.File + "\n" +
                      (plate.Plate ? "Plate: " + *plate.Plate + "\n" : std::string()) +
                      "Not calculated: " + plate.InputError.value_or("") + "\n";
  // Plates after the first are separated by a blank line.
  return index > 0 ? "\n" + text : text;
}

std::string OutputClosing(const RunOptions& options, const std::vector<PooledCompound>& pooled,
                          size_t plateCount) {
  const CalcSettings& settings = options.Settings;
  switch (options.Format) {
    case OutputFormat::Json:
      // Closes the "plates" array and adds the pooled array at depth 1 before closing the
      // top-level object.
      if (options.Pool)
        return "\n  ],\n  \"pooled\": " + PooledJsonArray(pooled, settings.Units, 1) + "\n}\n";
      // Closes the array only when OutputOpening opened one, that is with more than one plate.
      return plateCount > 1 ? "\n]\n" : "";
    case OutputFormat::Jsonl:
      return options.Pool ? PooledJsonLines(pooled, settings.Units) : "";
    case OutputFormat::Csv:
      // The pooled CSV comes after an extra line break, with its own header.
      return options.Pool ? "\r\n" + PooledCsv(pooled, settings.Units, true) : "";
    case OutputFormat::Text:
      break;
  }
  return options.Pool ? PooledText(pooled, settings.Units, settings.IC50Digits) : "";
}

std::vector<PoolEntry> PoolEntries(const PlateRun& run) {
  std::vector<PoolEntry> entries;
  for (size_t i = 0; i < run.Output.Rows.size(); ++i) {
    // Only visible rows enter the pool.
    if (!run.Output.Rows[i].Visible) continue;
    const CompoundResult& record = run.State.results[i];
    // An IC50 of 0 marks an unavailable value. Such an entry carries no IC50 and is never counted
    // as extrapolated.
    const bool available = record.IC50 != 0;
    entries.push_back({record.Name, available ? MachineNumber(record.IC50) : std::nullopt,
                       available && IsExtrapolated(record), std::nullopt});
    // Growth is attached only when the run holds growth metrics for that row.
    if (i < run.Growth.size() && run.Growth[i]) entries.back().Growth = PoolGrowth(*run.Growth[i]);
  }
  return entries;
}

std::string PooledOutput(OutputFormat format, const std::vector<PooledCompound>& pooled,
                         const std::string& units, int digits, bool header) {
  switch (format) {
    case OutputFormat::Json:
      // {"pooled": [...]} with the array as --pool writes it.
      return "{\n  \"pooled\": " + PooledJsonArray(pooled, units, 1) + "\n}\n";
    case OutputFormat::Jsonl:
      return PooledJsonLines(pooled, units);
    case OutputFormat::Csv:
      return PooledCsv(pooled, units, header);
    case OutputFormat::Text:
      break;
  }
  const std::string text = PooledText(pooled, units, digits);
  // Drops the leading newline that both PooledText branches begin with.
  return text.substr(1);  // no plates before it
}

}  // namespace milvastrin
