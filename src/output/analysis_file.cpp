/*
 * Converts between the live assay model and the saved analysis record, and checks whether a plate
 * file on disk still matches what was saved. MakeAnalysisFile copies the plate as read, scans
 * every well for hand edits and discards, and adds a SavedRun only for a completed run.
 * StateFromAnalysisFile goes the other way: it imports the saved plate again and then lays the
 * edits, discards and outlier marks over it, so the order of those steps decides which values win.
 * RunOutputFromAnalysisFile rebuilds the window's texts from the saved rows, and PlateFileChange
 * compares the recorded hash with the file's current bytes.
 */
#include "output/analysis_file.h"

#include <iterator>

#include "import/input_file.h"
#include "model/number_format.h"
#include "model/sha256.h"

namespace milvastrin {

AnalysisFile MakeAnalysisFile(const PlateSource& source, const PlateAsRead& asRead,
                              const AssayState& state, const TestInfo& info, const RunOutput* run,
                              const std::vector<ReportedMessage>& messages) {
  AnalysisFile file;
  file.Source = source;
  file.Plate = asRead;
  file.Layout = state.layout;
  // Only a file with a plate map is raised to the newest version; every other file keeps the
  // fixed-design version set by AnalysisFile's default.
  if (state.layout) file.FormatVersion = kAnalysisFormatVersion;
  for (int r = 1; r <= state.plate.Rows; ++r) {
    for (int c = 1; c <= state.plate.Columns; ++c) {
      const Well& well = state.plate.At(r, c);
      // Scanning rows in the outer loop and columns in the inner one gives the row-by-row,
      // column-by-column order that AnalysisFile::Edits promises.
      if (well.ChangedManually)
        file.Edits.push_back({{r, c}, well.AbsorbanceBeforeEdit, well.Absorbance});
      if (well.Discarded) file.Discards.push_back({r, c});
    }
  }
  file.Settings = state.settings;
  file.Info = info;
  if (run != nullptr && run->Completed) {
    SavedRun& results = file.Results.emplace();
    results.Seed = run->Seed;
    results.Controls = state.controls;
    for (int r = 1; r <= state.plate.Rows; ++r)
      for (int c = 1; c <= state.plate.Columns; ++c)
        if (state.plate.At(r, c).Outlier) results.Outliers.push_back({r, c});
    results.CellsLabel = run->CellsLabel;
    results.MediumLabel = run->MediumLabel;
    results.MethodLabel = run->MethodLabel;
    results.RowShown = run->RowFinished;
    // The slot count comes from the run's RowFinished, so it is one per plate row or one per map
    // compound, whichever the run used.
    const size_t slots = results.RowShown.size();
    results.Texts.assign(slots, {});
    results.Records.assign(slots, {});
    // The loop stops at the shorter of the run's slots and the model's results; a shown slot past
    // the model's results keeps its empty texts and record.
    for (size_t i = 0; i < slots && i < state.results.size(); ++i) {
      if (!results.RowShown[i]) continue;
      results.Texts[i] = run->Rows[i];
      results.Records[i] = state.results[i];
    }
    results.Messages = messages;
  }
  return file;
}

AssayState StateFromAnalysisFile(const AnalysisFile& file) {
  AssayState state;
  // Importing first resets every well to its saved reading, so the edits and discards applied next
  // are not undone by the import.
  ApplyPlateImport(ImportFromAnalysisFile(file), state.plate);
  state.plate.LoadedFileName = file.Source.FileName;
  // The saved discards are the whole truth, also for a failed well taken back.
  for (auto& row : state.plate.Wells)
    for (Well& well : row) well.Discarded = false;
  // Edits are applied after the import, so each typed value replaces the reading the import just
  // set, while the reading is kept as the value before the edit.
  for (const WellEditRecord& edit : file.Edits) {
    Well& well = state.plate.At(edit.Well.Row, edit.Well.Column);
    well.AbsorbanceBeforeEdit = edit.Before;
    well.Absorbance = edit.After;
    well.ChangedManually = true;
  }
  for (const WellPosition& well : file.Discards)
    state.plate.At(well.Row, well.Column).Discarded = true;
  state.settings = file.Settings;
  state.layout = file.Layout;
  // A map file gets one empty result per compound even without saved results; when results exist,
  // the next block replaces this vector as a whole.
  if (file.Layout) state.results.assign(file.Layout->Compounds.size(), {});
  if (file.Results) {
    for (const WellPosition& well : file.Results->Outliers)
      state.plate.At(well.Row, well.Column).Outlier = true;
    state.controls = file.Results->Controls;
    state.results = file.Results->Records;
  }
  return state;
}

PlateImport ImportFromAnalysisFile(const AnalysisFile& file) {
  return ImportFromPlateAsRead(file.Source, file.Plate);
}

PlateImport ImportFromPlateAsRead(const PlateSource& source, const PlateAsRead& plate) {
  PlateImport import;
  import.Kind = source.Kind;
  import.HasPlate = true;
  import.Rows = plate.Rows;
  import.Columns = plate.Columns;
  import.ColumnCaptions = plate.ColumnCaptions;
  import.RowCaptions = plate.RowCaptions;
  import.WellTexts = plate.WellTexts;
  import.Absorbances = plate.Absorbances;
  import.FailedWells = plate.FailedWells;
  return import;
}

std::optional<std::string> FileSha256(const std::string& path) {
  // Only what a plate file can be.
  try {
    // Any InputFileError (missing, too large for a plate file, unreadable) gives nullopt instead
    // of an exception.
    return Sha256Hex(InputFile::Open(path, kPlateFileLimit).ReadAll());
  } catch (const InputFileError&) {
    return std::nullopt;
  }
}

std::string PlateFileOf(const PlateSource& source) {
  return source.AbsolutePath.empty() ? source.FileName : source.AbsolutePath;
}

std::optional<std::string> PlateFileChange(const PlateSource& source) {
  // An empty hash means none was recorded, and "-" names standard input, which cannot be read a
  // second time.
  if (source.Sha256.empty() || source.FileName == "-") return std::nullopt;
  const std::string file = PlateFileOf(source);
  const std::optional<std::string> sha = FileSha256(file);
  // A file that can no longer be read counts as unchanged here; only a readable file whose hash
  // differs yields a message.
  if (!sha || *sha == source.Sha256) return std::nullopt;
  return "The plate file " + file + " has changed since the analysis was saved";
}

RunOutput RunOutputFromAnalysisFile(const AnalysisFile& file) {
  RunOutput output;
  // Without saved results the default RunOutput is returned unchanged.
  if (!file.Results) return output;
  const SavedRun& results = *file.Results;
  output.Completed = true;
  output.Seed = results.Seed;
  output.CellsLabel = results.CellsLabel;
  output.MediumLabel = results.MediumLabel;
  output.MethodLabel = results.MethodLabel;
  output.RowFinished = results.RowShown;
  output.Rows = results.Texts;
  // The file keeps the messages as one list: one empty slot per compound,
  // as many as a map has.
  output.RowMessages.assign(output.Rows.size(), {});
  // Saved results can be printed right away, without running the calculation again.
  output.EnablePrint = true;
  return output;
}

}  // namespace milvastrin
