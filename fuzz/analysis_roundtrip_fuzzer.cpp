// Builds an analysis file from fuzzed inputs, as the window would save it: a
// plate read from well texts of any size (1e400 included) or none, hand edits,
// discards, rows, options and test texts, and sometimes a completed run. The
// writer must refuse it, or its JSON must read back to the same file: a saved
// analysis that cannot be reopened is lost work.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/calculation_run.h"
#include "import/text_helpers.h"
#include "output/analysis_file.h"
#include "output/analysis_file_json.h"

namespace {

using namespace milvastrin;

// A decimal of up to max digits with an exponent anywhere in ±exponent.
std::string Decimal(FuzzedDataProvider& in, int digits, int exponent) {
  std::string text = in.ConsumeBool() ? "-" : "";
  const int count = in.ConsumeIntegralInRange(1, digits);
  for (int i = 0; i < count; ++i) {
    text += static_cast<char>('0' + in.ConsumeIntegralInRange(0, 9));
    if (i == 0 && count > 1) text += '.';
  }
  if (in.ConsumeBool())
    text += "e" + std::to_string(in.ConsumeIntegralInRange(-exponent, exponent));
  return text;
}

std::string WellText(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return Decimal(in, 20, 5000);
    case 1:
      return in.ConsumeRandomLengthString(12);
    case 2:
      return "0." + std::to_string(in.ConsumeIntegralInRange(0, 999));
    default:
      return "";
  }
}

WellPosition AnyWell(FuzzedDataProvider& in) {
  return {in.ConsumeIntegralInRange(1, kPlateRows), in.ConsumeIntegralInRange(1, kPlateColumns)};
}

template <class Enum>
Enum Among(FuzzedDataProvider& in, int first, int last) {
  return static_cast<Enum>(in.ConsumeIntegralInRange(first, last));
}

// Says what differs before stopping, so that a finding reads at once.
void CheckSame(const AnalysisFile& written, const AnalysisFile& read) {
  // Texts are compared through the JSON written again: bytes that are not
  // UTF-8 are written as Latin-1 and come back as its UTF-8.
  const char* differs = nullptr;
  const PlateSource& a = written.Source;
  const PlateSource& b = read.Source;
  if (a.Kind != b.Kind || a.CsvFirstRow != b.CsvFirstRow ||
      a.CsvStartPosition != b.CsvStartPosition || a.CsvDelimiter != b.CsvDelimiter)
    differs = "the plate source";
  if (written.Plate.Absorbances != read.Plate.Absorbances ||
      written.Plate.FailedWells != read.Plate.FailedWells)
    differs = "the plate as read";
  if (!(written.Edits == read.Edits)) differs = "the edits";
  if (!(written.Discards == read.Discards)) differs = "the discards";
  if (written.Results.has_value() != read.Results.has_value()) differs = "the results";
  const std::string first = AnalysisFileToJson(written);
  const std::string again = AnalysisFileToJson(read);
  if (!differs && first != again) differs = "the JSON written again";
  if (!differs) return;
  size_t at = 0;
  while (at < first.size() && at < again.size() && first[at] == again[at]) ++at;
  const size_t from = at < 200 ? 0 : at - 200;
  std::fprintf(stderr, "read back differs in %s; JSON from byte %zu:\n%s\n---- again:\n%s\n",
               differs, from, first.substr(from, 400).c_str(), again.substr(from, 400).c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);

  PlateSource source;
  source.FileName = in.ConsumeRandomLengthString(40);
  source.Kind = Among<ImportKind>(in, 0, 2);
  source.Sha256 = std::string(64, 'a');
  source.ModificationTime = "01/02/2024 09:05";

  PlateAsRead asRead;
  AssayState state;
  for (int r = 0; r < kPlateRows; ++r) asRead.RowCaptions[r] = std::string(1, char('A' + r));
  for (int c = 0; c < kPlateColumns; ++c) asRead.ColumnCaptions[c] = std::to_string(c + 1);
  for (int r = 1; r <= kPlateRows; ++r) {
    for (int c = 1; c <= kPlateColumns; ++c) {
      std::string& text = asRead.WellTexts[r - 1][c - 1];
      text = WellText(in);
      const std::optional<Extended> value = ParseNumber(text);
      if (!value) asRead.FailedWells.push_back({r, c});
      asRead.Absorbances[r - 1][c - 1] = value.value_or(0);
      Well& well = state.plate.At(r, c);
      well.Absorbance = value.value_or(0);
      well.Discarded = !value;
    }
  }
  // Typed values: a number box takes up to 15 digits.
  for (int k = in.ConsumeIntegralInRange(0, 4); k > 0; --k) {
    const WellPosition at = AnyWell(in);
    const std::optional<Extended> typed = ParseNumber(Decimal(in, 15, 400));
    if (!typed) continue;
    Well& well = state.plate.At(at.Row, at.Column);
    if (!well.ChangedManually) well.AbsorbanceBeforeEdit = well.Absorbance;
    well.ChangedManually = true;
    well.Absorbance = *typed;
  }
  for (int k = in.ConsumeIntegralInRange(0, 4); k > 0; --k) {
    const WellPosition at = AnyWell(in);
    state.plate.At(at.Row, at.Column).Discarded = true;
  }

  CalcSettings& settings = state.settings;
  settings.ControlRow = in.ConsumeIntegralInRange(0, kPlateRows);
  for (CompoundRow& row : settings.CompoundRows) {
    row.Enabled = in.ConsumeBool();
    row.Name = in.ConsumeRandomLengthString(16);
    row.Doses = in.ConsumeBool() ? Decimal(in, 6, 20) + "; " + Decimal(in, 6, 20) + "; " +
                                       Decimal(in, 6, 20) + "; " + Decimal(in, 6, 20)
                                 : in.ConsumeRandomLengthString(24);
  }
  // The nonlinear method's bootstrap is too slow for a fuzzer run.
  settings.Method = Among<CalcMethod>(in, 1, 2);
  settings.YScale = Among<ResponseScale>(in, 1, 4);
  settings.XScale = Among<DoseScale>(in, 1, 4);
  settings.ICType = in.ConsumeIntegralInRange(0, 1);
  settings.UpperPercent = in.ConsumeIntegralInRange(51, 65);
  settings.LowerPercent = in.ConsumeIntegralInRange(35, 49);
  settings.DiscardOutliers = in.ConsumeBool();
  settings.Units = kUnitTexts[in.ConsumeIntegralInRange<size_t>(0, kUnitTexts.size() - 1)];

  TestInfo info;
  for (std::string* text :
       {&info.TestName, &info.CellLine, &info.Researcher, &info.CellConcentration, &info.WaveLength,
        &info.TestDate, &info.Comments})
    *text = in.ConsumeRandomLengthString(24);

  RunOutput run;
  std::vector<ReportedMessage> messages;
  const bool calculate = in.ConsumeBool();
  if (calculate) {
    AnalysisContext context;
    context.Seed = in.ConsumeIntegral<uint64_t>();
    context.Threads = 1;
    context.ReportMessage = [&](MessageKind kind, const std::string& text) {
      messages.push_back({kind, text});
    };
    run = RunCalculation(state, context);
  }

  const AnalysisFile file =
      MakeAnalysisFile(source, asRead, state, info, calculate ? &run : nullptr, messages);
  std::string json;
  try {
    json = AnalysisFileToJson(file);
  } catch (const AnalysisFileError&) {
    return 0;  // refused at write: the user is told, nothing is lost unnoticed
  }
  try {
    CheckSame(file, AnalysisFileFromJson(json));
  } catch (const AnalysisFileError& error) {
    // Written, but never to be reopened.
    std::fprintf(stderr, "the written file is refused: %s\n", error.what());
    std::abort();
  }
  return 0;
}
