/*
 * Checks that an analysis survives being saved and reopened. The analysis is a loaded plate plus
 * the user's edits, discards, settings, test information and, optionally, a calculation run. Load
 * imports a Genesis export or a delimited text plate into the three parts MakeAnalysisFile takes.
 * Edit and NameRows change the state as a user would. The file then goes through
 * AnalysisFileToJson and AnalysisFileFromJson. ExpectSameModel and ExpectSameInfo compare what
 * comes back with the live objects. Further tests cover seeds, growth numbers, fitted-curve flags
 * in saved files, refusal of foreign or damaged JSON, and writing through a temporary file.
 */
#include "output/analysis_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>

#include "analysis/calculation_run.h"
#include "analysis/curve_area.h"
#include "import/plate_file.h"
#include "import/plate_import.h"
#include "import/text_helpers.h"
#include "output/analysis_file_json.h"

namespace milvastrin {
namespace {

// Paths are built from MILVASTRIN_SOURCE_DIR, so the tests read the example plates wherever the
// build runs.
std::string Example(const char* name) {
  return std::string(MILVASTRIN_SOURCE_DIR) + "/examples/" + name;
}

// Holds what MakeAnalysisFile needs from one import: where the plate came from, the plate exactly
// as read, and the live state that edits and calculations change.
struct Loaded {
  PlateSource source;
  PlateAsRead asRead;
  AssayState state;
};

// The defaults (first row 0, start position 1, ';') only matter for delimited text. A Genesis
// export ignores them and keeps the source's own CSV fields untouched.
Loaded Load(const std::string& path, int csvRow = 0, int csvStart = 1, char delimiter = ';') {
  const PlateFileText file = ReadPlateFileText(path);
  Loaded loaded;
  loaded.source.FileName = path;
  // The first line decides the import kind, so an empty file would fail at front() before any
  // parsing.
  loaded.source.Kind = DetectImportKind(file.Lines.front());
  // value() throws if no hash came back, which fails the test at once instead of saving a source
  // without its hash.
  loaded.source.Sha256 = FileSha256(path).value();
  loaded.source.ModificationTime = file.ModificationTime;
  PlateImport import;
  // The CSV row, position and delimiter are recorded only for delimited text, so reopening can
  // scan the file the same way.
  if (loaded.source.Kind == ImportKind::DelimitedText) {
    loaded.source.CsvFirstRow = csvRow;
    loaded.source.CsvStartPosition = csvStart;
    loaded.source.CsvDelimiter = delimiter;
    import = ScanDelimitedRows(file.Lines, csvRow, csvStart, delimiter);
  } else {
    import = ReadGenesisExport(file.Lines.WithoutFirst());
  }
  // The as-read copy keeps captions, well texts, absorbances and failed wells as imported. The
  // round trip compares it exactly, apart from the live plate the user edits.
  loaded.asRead = {import.ColumnCaptions, import.RowCaptions, import.WellTexts, import.Absorbances,
                   import.FailedWells};
  ApplyPlateImport(import, loaded.state.plate);
  loaded.state.plate.LoadedFileName = path;
  return loaded;
}

// Only the first manual edit stores the prior absorbance. Editing well (1,2) to 0.5125 and then
// 0.7 leaves AbsorbanceBeforeEdit at the imported value, not 0.5125.
void Edit(Plate& plate, int row, int column, Extended value) {
  Well& well = plate.At(row, column);
  if (!well.ChangedManually) well.AbsorbanceBeforeEdit = well.Absorbance;
  well.Absorbance = value;
  well.ChangedManually = true;
}

// Sets a control row and three compound entries. The third is disabled but keeps its name and
// doses, so the round trip also covers text of rows that are switched off.
void NameRows(CalcSettings& settings) {
  settings.ControlRow = 8;
  settings.CompoundRows[0] = {true, "Cisplatin", "100; 10; 1; 0.1"};
  settings.CompoundRows[2] = {true, "Etoposide", "1000; 100; 10; 1"};
  settings.CompoundRows[4] = {false, "Kept name", "10; 1; 0.1; 0.01"};
}

// Same to the last bit where the file keeps the exact value, to double
// precision where it keeps 17 digits.
void ExpectSameModel(const AssayState& a, const AssayState& b) {
  // Every well's raw and edited absorbance and all three flags are compared exactly, since the
  // file stores these as they are.
  for (int r = 1; r <= kPlateRows; ++r) {
    for (int c = 1; c <= kPlateColumns; ++c) {
      SCOPED_TRACE(testing::Message() << "well " << r << "," << c);
      const Well& x = a.plate.At(r, c);
      const Well& y = b.plate.At(r, c);
      EXPECT_EQ(x.Absorbance, y.Absorbance);
      EXPECT_EQ(x.AbsorbanceBeforeEdit, y.AbsorbanceBeforeEdit);
      EXPECT_EQ(x.Discarded, y.Discarded);
      EXPECT_EQ(x.ChangedManually, y.ChangedManually);
      EXPECT_EQ(x.Outlier, y.Outlier);
    }
  }
  EXPECT_EQ(a.plate.LoadedFileName, b.plate.LoadedFileName);
  const CalcSettings& s = a.settings;
  const CalcSettings& t = b.settings;
  EXPECT_EQ(s.ControlRow, t.ControlRow);
  for (int i = 0; i < kPlateRows; ++i) {
    EXPECT_EQ(s.CompoundRows[i].Enabled, t.CompoundRows[i].Enabled);
    EXPECT_EQ(s.CompoundRows[i].Name, t.CompoundRows[i].Name);
    EXPECT_EQ(s.CompoundRows[i].Doses, t.CompoundRows[i].Doses);
  }
  EXPECT_EQ(s.Method, t.Method);
  EXPECT_EQ(s.YScale, t.YScale);
  EXPECT_EQ(s.XScale, t.XScale);
  EXPECT_EQ(s.ICType, t.ICType);
  EXPECT_EQ(s.UpperPercent, t.UpperPercent);
  EXPECT_EQ(s.LowerPercent, t.LowerPercent);
  EXPECT_EQ(s.OutlierSDs, t.OutlierSDs);
  EXPECT_EQ(s.DiscardOutliers, t.DiscardOutliers);
  EXPECT_EQ(s.Units, t.Units);
  EXPECT_EQ(s.IC50Digits, t.IC50Digits);
  EXPECT_EQ(s.AbsorbanceColor, t.AbsorbanceColor);
  EXPECT_EQ(s.PrintAbsorbanceColors, t.PrintAbsorbanceColors);
  EXPECT_EQ(s.ShowIndividualValues, t.ShowIndividualValues);
  EXPECT_EQ(s.QuickAbsorbanceColors, t.QuickAbsorbanceColors);
  // Calculated values are compared after a cast to double, the precision the file keeps for them.
  const auto same = [](Extended x, Extended y) {
    EXPECT_EQ(static_cast<double>(x), static_cast<double>(y));
  };
  same(a.controls.CellsMean, b.controls.CellsMean);
  same(a.controls.MediumSD, b.controls.MediumSD);
  for (int i = 0; i < kPlateRows; ++i) {
    const CompoundResult& x = a.results[i];
    const CompoundResult& y = b.results[i];
    EXPECT_EQ(x.Name, y.Name);
    EXPECT_EQ(x.MethodUsed, y.MethodUsed);
    // A list of member pointers walks the seven scalar results with one comparison each.
    for (const auto field : {&CompoundResult::IC50, &CompoundResult::CILow, &CompoundResult::CIHigh,
                             &CompoundResult::Imax, &CompoundResult::FitR2, &CompoundResult::X50,
                             &CompoundResult::Slope})
      same(x.*field, y.*field);
    for (int d = 0; d < kDosesPerRow; ++d) same(x.Doses[d].Mean, y.Doses[d].Mean);
    for (int k = 0; k < kCurvePoints; ++k) same(x.CurveY[k], y.CurveY[k]);
    EXPECT_EQ(x.PointUsed, y.PointUsed);
  }
}

void ExpectSameInfo(const TestInfo& a, const TestInfo& b) {
  EXPECT_EQ(a.TestName, b.TestName);
  EXPECT_EQ(a.TestDate, b.TestDate);
  EXPECT_EQ(a.CellLine, b.CellLine);
  EXPECT_EQ(a.Researcher, b.Researcher);
  EXPECT_EQ(a.CellConcentration, b.CellConcentration);
  EXPECT_EQ(a.WaveLength, b.WaveLength);
  EXPECT_EQ(a.Comments, b.Comments);
}

TEST(AnalysisFile, RoundTripsTheWholeModel) {
  struct Case {
    const char* name;
    std::function<Loaded()> load;
    std::function<void(AssayState&, TestInfo&)> change;
    bool calculate;
  };
  // Each case loads a plate, changes state and info, optionally calculates, and then goes through
  // the JSON round trip in the loop below.
  const Case cases[] = {
      {"loaded plate, defaults", [] { return Load(Example("genesis_export.txt")); },
       [](AssayState&, TestInfo&) {}, false},
      {"edits, discards and every option changed",
       [] { return Load(Example("genesis_export.txt")); },
       [](AssayState& state, TestInfo&) {
         NameRows(state.settings);
         Edit(state.plate, 1, 2, 0.5125L);
         // A second edit of the same well, so the file must keep the first pre-edit value rather
         // than the intermediate one.
         Edit(state.plate, 1, 2, 0.7L);
         Edit(state.plate, 3, 5, 0.25L);
         state.plate.At(3, 5).Discarded = true;
         state.plate.At(8, 10).Discarded = true;
         CalcSettings& s = state.settings;
         s.Method = CalcMethod::LinearRegression;
         s.YScale = ResponseScale::Probit;
         s.XScale = DoseScale::Log2;
         s.ICType = 1;
         s.UpperPercent = 60;
         s.LowerPercent = 40;
         s.OutlierSDs = 3;
         s.DiscardOutliers = true;
         s.Units = "nM";
         s.IC50Digits = 5;
         s.AbsorbanceColor = AssessmentColor::Fuchsia;
         s.PrintAbsorbanceColors = true;
         s.ShowIndividualValues = false;
         s.QuickAbsorbanceColors = true;
       },
       true},
      {"CSV plate, test information beyond ASCII",
       [] { return Load(Example("plate_with_title.csv"), 1, 2, ';'); },
       [](AssayState& state, TestInfo& info) {
         NameRows(state.settings);
         state.settings.Method = CalcMethod::TwoPoint;
         // Non-ASCII letters, guillemets, CJK text, a tab, quotes and leading spaces all have to
         // survive JSON escaping unchanged.
         info = {"Prüfung β-7 «Zürich»",
                 "HL-60",
                 "Dr. Šťastná",
                 "   2 x 10^5/ml",
                 "570nm",
                 "16/12/2026",
                 "µM, 日本語, tab\tand \"quotes\""};
       },
       true},
      // Texts whose extended value cast to a double lands one unit off the
      // double nearest to them, and one longer than a double holds, edited.
      {"readings a cast to double rounds twice",
       [] {
         Loaded loaded = Load(Example("genesis_export.txt"));
         const std::pair<WellPosition, const char*> texts[] = {
             {{1, 1}, "0.274506"},
             {{1, 2}, "0.399506"},
             {{2, 3}, "0.919738"},
             {{8, 12}, "8.8880884"},
             {{4, 4}, "0.12345678901234567890123"}};
         // The text, the as-read absorbance and the live absorbance are all set from the same
         // parsed value, so the plate stays consistent with its own texts.
         for (const auto& [well, text] : texts) {
           const Extended value = *ParseNumber(text);
           const size_t r = static_cast<size_t>(well.Row - 1);
           const size_t c = static_cast<size_t>(well.Column - 1);
           loaded.asRead.WellTexts[r][c] = text;
           loaded.asRead.Absorbances[r][c] = value;
           loaded.state.plate.At(well.Row, well.Column).Absorbance = value;
         }
         return loaded;
       },
       [](AssayState& state, TestInfo&) {
         NameRows(state.settings);
         // Edits the well whose text is longer than a double holds, so both its edited and
         // pre-edit value must come back.
         Edit(state.plate, 4, 4, 0.5L);
       },
       true},
      {"CSV plate with wells that are not numbers",
       [] { return Load(Example("plate_with_title.csv"), 1, 1, ';'); },
       [](AssayState& state, TestInfo&) { state.plate.At(2, 1).Discarded = false; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded loaded = c.load();
    TestInfo info;
    c.change(loaded.state, info);
    RunOutput run;
    if (c.calculate) {
      AnalysisContext context;
      // A fixed seed makes the run repeatable and is checked again after reading.
      context.Seed = 7;
      run = RunCalculation(loaded.state, context);
      ASSERT_TRUE(run.Completed);
    }
    // Without a calculation no run is passed, and the read file must then have no results.
    const AnalysisFile saved = MakeAnalysisFile(loaded.source, loaded.asRead, loaded.state, info,
                                                c.calculate ? &run : nullptr, {});
    const AnalysisFile read = AnalysisFileFromJson(AnalysisFileToJson(saved));
    EXPECT_EQ(read.Source, loaded.source);
    // The as-read plate and the source must come back equal as a whole.
    EXPECT_EQ(read.Plate, loaded.asRead);
    EXPECT_EQ(read.Edits, saved.Edits);
    EXPECT_EQ(read.Discards, saved.Discards);
    ExpectSameInfo(read.Info, info);
    ASSERT_EQ(read.Results.has_value(), c.calculate);
    // The state rebuilt from the file alone must match the live state, including results when a
    // run was made.
    ExpectSameModel(StateFromAnalysisFile(read), loaded.state);
    if (c.calculate) {
      // The shown texts and grids are rebuilt from the file, not recalculated, and must match what
      // the run displayed.
      const RunOutput shown = RunOutputFromAnalysisFile(read);
      EXPECT_EQ(shown.Seed, 7u);
      EXPECT_EQ(shown.CellsLabel, run.CellsLabel);
      EXPECT_EQ(shown.MethodLabel, run.MethodLabel);
      for (int i = 0; i < kPlateRows; ++i) {
        EXPECT_EQ(shown.RowFinished[i], run.RowFinished[i]);
        EXPECT_EQ(shown.Rows[i].IC50Text, run.Rows[i].IC50Text);
        EXPECT_EQ(shown.Rows[i].IntervalText, run.Rows[i].IntervalText);
        EXPECT_EQ(shown.Rows[i].Grid, run.Rows[i].Grid);
      }
    }
  }
}

// A run from the clock records its seed; the same plate run again with that
// seed gives the same interval, to the last bit.
TEST(AnalysisFile, SavedSeedReproducesTheInterval) {
  Loaded loaded = Load(Example("genesis_export.txt"));
  NameRows(loaded.state.settings);
  loaded.state.settings.Method = CalcMethod::LinearRegression;
  // A default context takes its seed from the clock, so only the seed saved in the file can repeat
  // this run.
  const RunOutput first = RunCalculation(loaded.state, AnalysisContext{});
  ASSERT_TRUE(first.Completed);
  const AnalysisFile read = AnalysisFileFromJson(AnalysisFileToJson(
      MakeAnalysisFile(loaded.source, loaded.asRead, loaded.state, {}, &first, {})));

  AssayState again = StateFromAnalysisFile(read);
  AnalysisContext context;
  context.Seed = read.Results->Seed;
  ASSERT_TRUE(RunCalculation(again, context).Completed);
  EXPECT_EQ(again.results[0].CILow, loaded.state.results[0].CILow);
  EXPECT_EQ(again.results[0].CIHigh, loaded.state.results[0].CIHigh);
  EXPECT_EQ(again.results[2].CIHigh, loaded.state.results[2].CIHigh);
  // Guards against both runs giving a zero interval, which would make the equalities above
  // trivially true.
  EXPECT_NE(again.results[0].CILow, 0);
}

// The growth numbers are doubles: each reads back as the double written,
// also where the shortest decimal of one, read in extended precision and
// cast, would land a unit away.
TEST(AnalysisFile, GrowthNumbersReadBackToTheBit) {
  Loaded loaded = Load(Example("genesis_export.txt"));
  NameRows(loaded.state.settings);
  loaded.state.settings.Method = CalcMethod::LinearRegression;
  const RunOutput run = RunCalculation(loaded.state, AnalysisContext{});
  ASSERT_TRUE(run.Completed);
  AnalysisFile file = MakeAnalysisFile(loaded.source, loaded.asRead, loaded.state, {}, &run, {});
  GrowthMetrics growth;
  // These reuse the readings from the round-trip case, decimals whose extended-precision reading
  // rounds differently from the double written.
  growth.Tz = 0.274506;
  growth.C = 1;
  growth.PG = {0.399506, std::nullopt, 0.919738, 8.8880884};
  // nullopt entries check that a missing value stays missing. One third has no short decimal form
  // and must still come back to the bit.
  growth.GR = {0.274506, 1.0 / 3, std::nullopt, -0.919738};
  growth.GI50.Dose = 8.8880884;
  growth.GRinf = 0.399506;
  // Results are kept per plate row, so the vector is sized to the row count with only row 0
  // filled.
  file.Results->Growth.assign(kPlateRows, std::nullopt);
  file.Results->Growth[0] = growth;
  const AnalysisFile read = AnalysisFileFromJson(AnalysisFileToJson(file));
  ASSERT_TRUE(read.Results && read.Results->Growth.size() == kPlateRows);
  ASSERT_TRUE(read.Results->Growth[0]);
  const GrowthMetrics& back = *read.Results->Growth[0];
  EXPECT_EQ(back.Tz, growth.Tz);
  EXPECT_EQ(back.PG, growth.PG);
  EXPECT_EQ(back.GR, growth.GR);
  EXPECT_EQ(back.GI50.Dose, growth.GI50.Dose);
  EXPECT_EQ(back.GRinf, growth.GRinf);
}

// Without the flag a reopened analysis draws no fitted curve; files written
// before it keep their curve: a fitted one is not all zeros.
TEST(AnalysisFile, KeepsWhichCurvesWereFitted) {
  Loaded loaded = Load(Example("genesis_export.txt"));
  NameRows(loaded.state.settings);
  loaded.state.settings.Method = CalcMethod::NonlinearRegression;
  AnalysisContext context;
  context.Seed = 3;
  const RunOutput run = RunCalculation(loaded.state, context);
  ASSERT_TRUE(run.Completed);
  // Without a fitted curve on row 0 the flag comparison below would prove nothing.
  ASSERT_TRUE(loaded.state.results[0].CurveFitted);
  const AnalysisFile read = AnalysisFileFromJson(AnalysisFileToJson(
      MakeAnalysisFile(loaded.source, loaded.asRead, loaded.state, {}, &run, {})));
  for (size_t i = 0; i < kPlateRows; ++i) {
    EXPECT_EQ(read.Results->Records[i].CurveFitted, loaded.state.results[i].CurveFitted) << i;
    // The curve's own numbers come back with it, and with them its area.
    const CurveArea live = ComputeCurveArea(loaded.state.results[i], loaded.state.settings);
    const CurveArea back = ComputeCurveArea(read.Results->Records[i], read.Settings);
    EXPECT_EQ(back.Value, live.Value) << i;
    EXPECT_EQ(back.Observed, live.Observed) << i;
  }

  // These are stored files, written before curve numbers were kept, and read as they are.
  const std::string data = std::string(MILVASTRIN_SOURCE_DIR) + "/tests/output/data/";
  const AnalysisFile nonlinear = ReadAnalysisFile(data + "genesis_nonlinear.mva");
  ASSERT_TRUE(nonlinear.Results);
  EXPECT_TRUE(nonlinear.Results->Records[0].CurveFitted);
  // Saved before the curve's numbers were kept: the area is the observed one,
  // never that of a curve of zeros.
  EXPECT_TRUE(ComputeCurveArea(nonlinear.Results->Records[0], nonlinear.Settings).Observed);
  EXPECT_FALSE(nonlinear.Results->Records[1].CurveFitted);
  const AnalysisFile twoPoint = ReadAnalysisFile(data + "csv_two_point.mva");
  ASSERT_TRUE(twoPoint.Results);
  for (const CompoundResult& record : twoPoint.Results->Records) EXPECT_FALSE(record.CurveFitted);
}

TEST(AnalysisFile, RefusesWhatIsNotAnAnalysisOfThisVersion) {
  Loaded loaded = Load(Example("genesis_export.txt"));
  const std::string good = AnalysisFileToJson(
      MakeAnalysisFile(loaded.source, loaded.asRead, loaded.state, {}, nullptr, {}));
  // Replaces the first occurrence only. If from is absent, find gives npos and replace throws
  // std::out_of_range, so each pattern must appear in the saved text.
  const auto replaced = [&good](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    const char* name;
    std::string text;
    const char* message;  // a part of the refusal
  };
  const Case cases[] = {
      {"empty", "", "not valid JSON"},
      {"truncated", good.substr(0, good.size() / 2), "not valid JSON"},
      {"another JSON", "{\"file\": \"x\"}", "not an analysis file"},
      {"newer version", replaced("\"format_version\": 1", "\"format_version\": 3"),
       "format version 3"},
      {"method out of range", replaced("\"method\": \"nonlinear\"", "\"method\": \"cubic\""),
       "method"},
      {"control out of range", replaced("\"control\": null", "\"control\": \"Q\""), "control"},
      {"absorbance not its text", replaced("[0.076, 0.078", "[0.077, 0.078"), "absorbances"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only AnalysisFileError is caught, so any other exception type also fails the case.
    try {
      AnalysisFileFromJson(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const AnalysisFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// The file goes through its own temporary name: what has the name the
// writer once used beside it stays, and a refusal names the analysis file.
TEST(AnalysisFile, WrittenFileReadsBackAndSparesItsNeighbours) {
  // The process id in the folder name keeps concurrent test runs from sharing files.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("analysis_file_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "run.mva").string();
  // A file already sits at path + ".tmp"; the writer must neither use nor remove it.
  std::ofstream(path + ".tmp") << "someone's notes";
  Loaded loaded = Load(Example("genesis_export.txt"));
  const AnalysisFile file =
      MakeAnalysisFile(loaded.source, loaded.asRead, loaded.state, {}, nullptr, {});

  WriteAnalysisFile(path, file);
  // Comparing the JSON texts checks every field at once.
  EXPECT_EQ(AnalysisFileToJson(ReadAnalysisFile(path)), AnalysisFileToJson(file));
  std::ifstream notes(path + ".tmp");
  std::ostringstream kept;
  kept << notes.rdbuf();
  EXPECT_EQ(kept.str(), "someone's notes");
  try {
    // A folder as the target must raise std::runtime_error with this exact wording, naming the
    // target.
    WriteAnalysisFile(dir.string(), file);
    ADD_FAILURE() << "a folder was written";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot write the analysis file to " + dir.string() + ": not a regular file");
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace milvastrin
