/*
 * Tests the printed report by drawing it onto a RecordingCanvas of a 600-dpi page and checking the
 * recorded operations: the positions, fonts, colours and texts of the header, rules, compound
 * blocks, controls block, legend and plate table. SampleData builds a standard plate with controls
 * in row B and compounds in rows C and E. Each test alters that data and calls Report, which
 * returns the operations of one DrawReport call. Text builders such as ReportTitleText and
 * ReportTableRow are also checked on their own. TextOutSpan repeats the recording canvas's
 * measure, so tests can prove that texts fit their column and overlap nothing.
 */
#include "output/report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "output/report_text.h"
#include "recording_canvas.h"

namespace milvastrin {
namespace {

// Device pixels per point of a 600-dpi page.
constexpr double kPixelsPerPoint = 600.0 / 72.0;

// Four doses falling by tenfold. Their inhibitions of 100 and 0 are the ends that the block test
// expects in red italics, while 99.99 and 40 stay black.
CompoundResult SampleResult(const std::string& name) {
  CompoundResult result;
  result.Name = name;
  const Extended doses[] = {1000, 100, 10, 1};
  const Extended inhibitions[] = {100, 99.99L, 40, 0};
  for (size_t k = 0; k < 4; ++k) {
    result.Doses[k].Concentration = doses[k];
    result.Doses[k].Mean = 0.5L;
    result.Doses[k].SD = 0.01L;
    result.Doses[k].Inhibition = inhibitions[k];
    // Every dose gets three identical per-well inhibitions, so the graph has single-well points
    // that match the mean.
    result.Doses[k].WellInhibition = {inhibitions[k], inhibitions[k], inhibitions[k]};
  }
  result.MethodUsed = static_cast<int32_t>(CalcMethod::LinearRegression);
  result.IC50 = 12.3456L;
  result.CILow = 10.5432L;
  result.CIHigh = 14.321L;
  result.FitR2 = 0.98765L;
  result.ResponseLevel = 50;
  return result;
}

// Controls in row B, compounds in rows C and E.
ReportData SampleData() {
  ReportData data;
  data.plate.LoadedFileName = "/tmp/plate.txt";
  // Every well starts at 0.5, so any well not set below prints as "0.500"; the plate-table and
  // colour tests rely on that.
  for (int r = 1; r <= kPlateRows; ++r) {
    for (int c = 1; c <= kPlateColumns; ++c) data.plate.At(r, c).Absorbance = 0.5L;
  }
  // Row B, which becomes the control row below: columns 1 to 9 at 0.8 are the cells controls and
  // columns 10 to 12 at 0.1 are the medium, matching data.controls.
  for (int c = 1; c <= 9; ++c) data.plate.At(2, c).Absorbance = 0.8L;
  for (int c = 10; c <= 12; ++c) data.plate.At(2, c).Absorbance = 0.1L;
  data.settings.ControlRow = 2;
  data.settings.Method = CalcMethod::LinearRegression;
  // CompoundRows and results are indexed from 0, so index 2 is row C and index 4 is row E.
  data.settings.CompoundRows[2] = {true, "Cisplatin", "1000; 100; 10; 1"};
  data.settings.CompoundRows[4] = {true, "Doxorubicin", "1000; 100; 10; 1"};
  data.results[2] = SampleResult("Cisplatin");
  data.results[4] = SampleResult("Doxorubicin");
  // An IC50 of 0 prints as "unavailable", which drops Doxorubicin's method line but keeps its
  // table and graph.
  data.results[4].IC50 = 0;
  data.controls = {0.8L, 0.05L, 0.1L, 0.01L};
  data.testInfo = {.TestName = "MTT 7",
                   .CellLine = "HeLa",
                   .Researcher = "J. Doe",
                   .CellConcentration = "5000",
                   .WaveLength = "570",
                   .TestDate = "01/02/2024",
                   .Comments = "first run"};
  data.fileModificationTime = "31/01/2024 09:05";
  return data;
}

std::vector<CanvasOp> Report(ReportData& data, std::vector<std::string>* messages = nullptr) {
  RecordingCanvas canvas(4961, 7016, kPixelsPerPoint);
  AnalysisContext context;
  // Messages are only collected when the caller passes a vector; otherwise they are dropped.
  context.ReportMessage = [messages](MessageKind, const std::string& text) {
    if (messages != nullptr) messages->push_back(text);
  };
  DrawReport(canvas, data, context);
  return canvas.Ops();
}

const CanvasOp& TextOp(const std::vector<CanvasOp>& ops, const std::string& text) {
  const CanvasOp* op = FindText(ops, text);
  if (op == nullptr) {
    ADD_FAILURE() << "no text \"" << text << "\"";
    // On a missing text the test is marked failed but goes on with a default op, so one absent
    // text does not crash the remaining checks.
    static const CanvasOp kNone;
    return kNone;
  }
  return *op;
}

TEST(ReportText, Titles) {
  const struct Case {
    CalcMethod method;
    int icType;
    Extended ic50;
    int digits;
    const char* expected;
  } cases[] = {
      {CalcMethod::TwoPoint, 0, 12.3456L, 2, "Cpd; IC50: 12.35 ug/ml"},
      {CalcMethod::LinearRegression, 0, 12.3456L, 2,
       "Cpd; IC50 (Abs.): 12.35 ug/ml; 95% CI: 10.54, 14.32"},
      {CalcMethod::LinearRegression, 1, 12.3456L, 1,
       "Cpd; IC50 (Rel.): 12.3 ug/ml; 95% CI: 10.5, 14.3"},
      {CalcMethod::NonlinearRegression, 0, 12.3456L, 0,
       "Cpd; IC50 (Abs.): 12 ug/ml; 95% CI: 11, 14; Imax: 97.6%"},
      {CalcMethod::NonlinearRegression, 1, 0, 2, "Cpd; IC50: unavailable"},
  };
  // Case 4 shows that the nonlinear method adds Imax and that 0 digits rounds the CI to 11 and 14.
  // Case 5 shows that an IC50 of 0 drops every result after the name.
  for (const Case& c : cases) {
    CompoundResult result;
    result.Name = "Cpd";
    result.IC50 = c.ic50;
    result.CILow = 10.5432L;
    result.CIHigh = 14.321L;
    result.Imax = 97.56L;
    CalcSettings settings;
    settings.Method = c.method;
    settings.ICType = c.icType;
    settings.IC50Digits = c.digits;
    EXPECT_EQ(ReportTitleText(result, settings), c.expected);
  }
}

TEST(ReportText, TablePatterns) {
  EXPECT_EQ(ReportTableHead("ug/ml"), "ug/ml  | Avg ± SD    | % inh");
  EXPECT_EQ(ReportTableHead("mM"), "mM     | Avg ± SD    | % inh");
  // Units longer than the 5-character column are kept whole, so the separator moves right instead
  // of the unit being cut.
  EXPECT_EQ(ReportTableHead("mg/ml/l"), "mg/ml/l  | Avg ± SD    | % inh");  // not cut
  const struct Case {
    Extended concentration;
    Extended inhibition;
    const char* expected;
  } cases[] = {
      {1000, 12.3456L, "1000    0.500 ± 0.012  12.35"},
      {0.00001L, 100, "0.00001 0.500 ± 0.012 100.00"},
      {0.000001L, 0, "1E-6    0.500 ± 0.012   0.00"},
      {123456789, 5, "123456789 0.500 ± 0.012   5.00"},
  };
  for (const Case& c : cases) {
    Triplet dose;
    dose.Concentration = c.concentration;
    dose.Mean = 0.5L;
    dose.SD = 0.0123L;
    dose.Inhibition = c.inhibition;
    EXPECT_EQ(ReportTableRow(dose), c.expected);
  }
  // "µg" is 3 bytes, yet only two spaces are added, because padding counts characters.
  EXPECT_EQ(PadRight("µg", 4), "µg  ");  // characters, not bytes
  EXPECT_EQ(PadLeft("1.5", 6), "   1.5");
}

TEST(ReportText, ControlsBlockLines) {
  CalcSettings settings;
  settings.OutlierSDs = 3;
  EXPECT_EQ(ControlsOutlierText(settings), "Outlier threshold:     3 SD     Discard: NO");
  settings.DiscardOutliers = true;
  EXPECT_EQ(ControlsOutlierText(settings), "Outlier treshold:     3 SD     Discard: YES");
  settings.Method = CalcMethod::TwoPoint;
  settings.UpperPercent = 55;
  settings.LowerPercent = 45;
  EXPECT_EQ(ControlsMethodText(settings),
            "Calculation method:   simple (two points)  UT:55, LT:45");
  settings.Method = CalcMethod::LinearRegression;
  EXPECT_EQ(ControlsMethodText(settings), "Calculation method:   linear regression");
  settings.Method = CalcMethod::NonlinearRegression;
  EXPECT_EQ(ControlsMethodText(settings), "Calculation method:   nonlinear regression");
}

TEST(ReportText, AbsorbanceLevel) {
  // A span of 510 between cells and medium makes a level equal to the absorbance × 255 / 510,
  // clamped to 0..255 and rounded half to even. For example, 255 gives 127.5, which becomes 128,
  // and 1 gives 0.5, which becomes 0.
  const ControlStats controls{.CellsMean = 510, .CellsSD = 0, .MediumMean = 0, .MediumSD = 0};
  const struct Case {
    Extended absorbance;
    ControlStats controls;
    int level;
  } cases[] = {
      {0, controls, 0},
      {510, controls, 255},
      {511, controls, 255},
      {-1, controls, 0},
      {1, controls, 0},                 // 0.5, ties to even
      {3, controls, 2},                 // 1.5
      {255, controls, 128},             // 127.5
      {0.5L, {0.5L, 0, 0.5L, 0}, 0},    // no span between the controls
      {0.4L, {0.3L, 0, 0.5L, 0}, 255},  // above the cells comes first
      {0.2L, {0.3L, 0, 0.5L, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.absorbance));
    EXPECT_EQ(AbsorbanceLevel(c.absorbance, c.controls), c.level);
  }
}

TEST(Report, HeaderRulesFooterAndDataFile) {
  ReportData data = SampleData();
  const auto ops = Report(data);
  const struct {
    const char* text;
    Point at;
  } header[] = {{"Name of test:  MTT 7", {200, 220}},    {"Date of test:  01/02/2024", {3000, 220}},
                {"Comments:  first run", {200, 360}},    {"Researcher:  J. Doe", {3000, 360}},
                {"Cell line:  HeLa", {200, 500}},        {"Cell concentration:  5000", {1500, 500}},
                {"Filter wavelength:  570", {3300, 500}}};
  for (const auto& h : header) {
    const CanvasOp& op = TextOp(ops, h.text);
    EXPECT_EQ(op.Kind, CanvasOpKind::TextOut);
    EXPECT_EQ(op.At, h.at) << h.text;
    EXPECT_EQ(op.Font.Name, "Arial");
    EXPECT_EQ(op.Font.Size, 12);
    EXPECT_EQ(op.Font.Style, FontStyle{});
  }

  // Only width-5 lines are the page's rules. There are six horizontals at 650, 1550, 2450, 3350,
  // 4250, 5870 and 6000, which split the block area into boxes of 900, and one vertical at x 2350
  // that divides the two columns down to the plate.
  std::vector<Rect> rules;
  for (const CanvasOp& op : OpsOfKind(ops, CanvasOpKind::Line)) {
    if (op.Pen.Width == 5) rules.push_back(op.Box);
  }
  EXPECT_EQ(rules, (std::vector<Rect>{{200, 650, 4550, 650},
                                      {200, 1550, 4550, 1550},
                                      {200, 2450, 4550, 2450},
                                      {200, 3350, 4550, 3350},
                                      {200, 4250, 4550, 4250},
                                      {200, 5870, 4550, 5870},
                                      {200, 6000, 4550, 6000},
                                      {2350, 650, 2350, 4250}}));

  const CanvasOp& file = TextOp(ops, "Data file: /tmp/plate.txt   [31/01/2024 09:05]");
  EXPECT_EQ(file.At, (Point{200, 5900}));
  EXPECT_EQ(file.Font.Size, 8);
  EXPECT_EQ(file.Font.Name, "Arial");

  const CanvasOp& footer = TextOp(ops, "This report was produced by Milvastrin 1.2.0 software ");
  EXPECT_EQ(footer.At, (Point{200, 6040}));
  EXPECT_EQ(footer.Font.Size, 9);
  EXPECT_EQ(footer.Font.Style, FontStyle{.Italic = true});
}

// At 8 points each character is 0.6 × 8 × 600/72 = 40 pixels, so the 108 characters take 4320
// pixels, too wide for the line. The leading folders give way to "/.../" and the file name and
// time stay.
TEST(Report, LongDataFilePathIsShortenedOnTheReportFont) {
  ReportData data = SampleData();
  std::string path = "/";
  for (int i = 0; i < 12; ++i) path += "folder" + std::to_string(i) + "/";
  data.plate.LoadedFileName = path + "plate.txt";  // 108 characters, 4320 pixels
  const auto ops = Report(data);
  const auto texts = OpsOfKind(ops, CanvasOpKind::TextOut);
  // The eighth TextOut, after the seven header lines, is the data-file line, whose position is
  // asserted before its text.
  const CanvasOp& file = texts[7];
  ASSERT_EQ(file.At, (Point{200, 5900}));
  EXPECT_EQ(file.Text,
            "Data file: /.../folder5/folder6/folder7/folder8/folder9/folder10/folder11/"
            "plate.txt   [31/01/2024 09:05]");
}

TEST(Report, CompoundBlocks) {
  ReportData data = SampleData();
  // Short enough for the column at the recording canvas's wide measure.
  data.results[2].Name = "Cis";
  const auto ops = Report(data);
  // Row C: left column, third box.
  const CanvasOp& title = TextOp(ops, "Cis; IC50 (Abs.): 12.35 ug/ml; 95% CI: 10.54, 14.32");
  // Row C sits in the left column's third box. Its title starts 30 below the 2450 rule, the table
  // head 150 lower, and each dose row 125 below the one before.
  EXPECT_EQ(title.At, (Point{200, 2480}));
  EXPECT_EQ(title.Font.Name, "Times New Roman");
  EXPECT_EQ(title.Font.Style, FontStyle{.Bold = true});
  const CanvasOp& head = TextOp(ops, "ug/ml  | Avg ± SD    | % inh");
  EXPECT_EQ(head.At, (Point{200, 2630}));
  EXPECT_EQ(head.Font.Style, FontStyle{.Italic = true});
  EXPECT_EQ(head.Font.Pitch, FontPitch::Fixed);
  EXPECT_EQ(head.Font.Name, "Courier New");

  const struct {
    const char* text;
    int y;
    bool red;
  } rows[] = {{"1000    0.500 ± 0.010 100.00", 2755, true},
              {"100     0.500 ± 0.010  99.99", 2880, false},
              {"10      0.500 ± 0.010  40.00", 3005, false},
              {"1       0.500 ± 0.010   0.00", 3130, true}};
  for (const auto& row : rows) {
    const CanvasOp& op = TextOp(ops, row.text);
    EXPECT_EQ(op.At, (Point{200, row.y}));
    EXPECT_EQ(op.Font.Color, row.red ? colors::kRed : colors::kBlack) << row.text;
    EXPECT_EQ(op.Font.Style, FontStyle{.Italic = row.red}) << row.text;
  }
  EXPECT_EQ(TextOp(ops, "Method: linear regression").At, (Point{200, 3255}));
  EXPECT_EQ(TextOp(ops, "Method: linear regression").Font.Color, colors::kBlack);
  EXPECT_EQ(TextOp(ops, "r2: 0.988").At, (Point{1900, 3255}));

  // Row E: right column, first box; an unavailable IC50 has no method line
  // but still its table and graph.
  EXPECT_EQ(TextOp(ops, "Doxorubicin; IC50: unavailable").At, (Point{2400, 680}));
  // This is 7 header lines, then the data file and footer, then row C's title, head, 4 rows,
  // method and r2 lines, then row E's title, head and 4 rows, then 6 controls lines and 13 further
  // texts.
  EXPECT_EQ(OpsOfKind(ops, CanvasOpKind::TextOut).size(),
            7u + 2u + (1u + 1u + 4u + 2u) + (1u + 1u + 4u) + 6u + 13u);

  const auto graphs = OpsOfKind(ops, CanvasOpKind::StretchDraw);
  ASSERT_EQ(graphs.size(), 2u);
  // Each graph box is 900 × 630, five times the 180 × 126 image, and lies 1200 right of its
  // block's left edge.
  EXPECT_EQ(graphs[0].Box, (Rect{1400, 2580, 2300, 3210}));
  EXPECT_EQ(graphs[1].Box, (Rect{3600, 780, 4500, 1410}));
  for (const CanvasOp& graph : graphs) {
    EXPECT_EQ(graph.ImageWidth, 180);
    EXPECT_EQ(graph.ImageHeight, 126);
    ASSERT_FALSE(graph.ImageOps.empty());
    // The first op inside each graph is the white fill of the whole image.
    EXPECT_EQ(graph.ImageOps[0].Brush.Color, colors::kWhite);
    EXPECT_EQ(graph.ImageOps[0].Box, (Rect{0, 0, 180, 126}));
  }
}

// The dose lines of a row with shown grids, and the controls with shown
// texts, are those texts (a saved mean shown as its run gave it); the others
// are written from their numbers.
TEST(Report, DoseLinesAreTheShownGridsWhereGiven) {
  ReportData data = SampleData();
  // A computed mean of 0.625 lets the test tell grid text from a value written from its number:
  // row C's grid says 0.580, while row E has no grid and prints 0.625.
  data.results[2].Doses[0].Mean = 0.625L;
  data.results[4].Doses[0].Mean = 0.625L;
  data.shownGrids.resize(kPlateRows);
  data.shownGrids[2] = {{"Conc.", "Mean ± SD", "% inh."},
                        {"1000", "0.580 ± 0.010", "100.00"},
                        {"100", "0.500 ± 0.010", "99.99"},
                        {"10", "0.500 ± 0.010", "40.00"},
                        {"1", "0.500 ± 0.010", "0.00"}};
  // The empty medium text makes the medium line fall back to the value computed from its numbers,
  // 0.100.
  data.shownControls = {"0.801 ± 0.050", ""};
  const auto ops = Report(data);
  EXPECT_EQ(TextOp(ops, "1000    0.580 ± 0.010 100.00").At, (Point{200, 2755}));
  EXPECT_EQ(TextOp(ops, "Control of cells:     0.801 ± 0.050").At, (Point{200, 1730}));
  EXPECT_EQ(TextOp(ops, "Control of medium:    0.100 ± 0.010").At, (Point{200, 1880}));
  EXPECT_EQ(TextOp(ops, "1000    0.625 ± 0.010 100.00").At, (Point{2400, 955}));
  EXPECT_EQ(ReportDoseLine(data, 4, 0), ReportTableRow(data.results[4].Doses[0]));
}

TEST(Report, TitleFollowsTheSelectedMethodAndGraphTheSelectedScales) {
  ReportData data = SampleData();
  data.settings.Method = CalcMethod::TwoPoint;
  data.settings.YScale = ResponseScale::Logit;
  data.settings.ShowIndividualValues = false;
  const auto ops = Report(data);
  EXPECT_NE(FindText(ops, "Cisplatin; IC50: 12.35 ug/ml"), nullptr);
  // The title follows the selected two-point method, but the method line follows the method stored
  // in the result.
  EXPECT_NE(FindText(ops, "Method: linear regression"), nullptr);  // as the result was made
  const auto graph = OpsOfKind(ops, CanvasOpKind::StretchDraw)[0].ImageOps;
  EXPECT_NE(FindText(graph, "99"), nullptr);  // logit labels
  for (const CanvasOp& op : OpsOfKind(graph, CanvasOpKind::Ellipse)) {
    EXPECT_NE(op.Brush.Color, colors::kBlack);  // no single wells
  }
}

TEST(Report, ControlsBlockInThePlaceOfItsRow) {
  ReportData data = SampleData();
  data.settings.YScale = ResponseScale::Probit;
  data.settings.XScale = DoseScale::Log2;
  // Row 2 puts the block in the left column's second box. Its lines start 180 below the 1550 rule
  // and step by 150, and the X axis text shares the last line at x 1300.
  const auto ops = Report(data);
  const struct {
    const char* text;
    Point at;
  } lines[] = {{"Control of cells:     0.800 ± 0.050", {200, 1730}},
               {"Control of medium:    0.100 ± 0.010", {200, 1880}},
               {"Outlier threshold:     2 SD     Discard: NO", {200, 2030}},
               {"Calculation method:   linear regression", {200, 2180}},
               {"Y axis:  Probit", {200, 2330}},
               {"X axis:  Logarithmic (2)", {1300, 2330}}};
  for (const auto& line : lines) {
    const CanvasOp& op = TextOp(ops, line.text);
    EXPECT_EQ(op.At, line.at) << line.text;
    EXPECT_EQ(op.Font.Name, "Courier New");
    EXPECT_EQ(op.Font.Style, FontStyle{});
    EXPECT_EQ(op.Font.Color, colors::kBlack);
  }

  // As these cases show, rows 1 to 4 fill the left column's boxes and rows 5 to 8 the right
  // column's, so row 7 lands in the right third box at 2450 + 180.
  data.settings.ControlRow = 7;  // right column, third box
  EXPECT_EQ(TextOp(Report(data), "Control of cells:     0.800 ± 0.050").At, (Point{2400, 2630}));
}

TEST(Report, Legend) {
  ReportData data = SampleData();
  const auto ops = Report(data);
  const struct {
    const char* text;
    int y;
    Rgb color;
    FontStyle style;
  } entries[] = {{"Legend:", 4400, colors::kBlack, {}},
                 {"Outliers", 4700, colors::kRed, {.Bold = true}},
                 {"Unused", 4800, colors::kGrey, {.Italic = true}},
                 {"CC", 4900, colors::kBlue, {.Underline = true}},
                 {"CM", 5000, colors::kGreen, {.Italic = true, .Underline = true}},
                 {"manually:", 5340, colors::kBlack, {}},
                 {"n: new", 5600, colors::kBlack, {}}};
  for (const auto& entry : entries) {
    const CanvasOp& op = TextOp(ops, entry.text);
    EXPECT_EQ(op.At, (Point{200, entry.y})) << entry.text;
    EXPECT_EQ(op.Font.Color, entry.color) << entry.text;
    EXPECT_EQ(op.Font.Style, entry.style) << entry.text;
    EXPECT_EQ(op.Font.Name, "Arial");
    EXPECT_EQ(op.Font.Pitch, FontPitch::Default);
  }
}

// The operations of plate cell (r, c): its Rectangle and what follows it.
std::vector<CanvasOp> CellOps(const std::vector<CanvasOp>& ops, int r, int c) {
  // Row 0 and column 0 are the headings, and each cell is 300 wide and 170 tall. For example, r 2
  // and c 1 give {900, 4640, 1200, 4810}, with text placed 50 in from the corner at (950, 4690).
  const Rect box{600 + 300 * c, 4300 + 170 * r, 900 + 300 * c, 4470 + 170 * r};
  std::vector<CanvasOp> cell;
  for (size_t i = 0; i < ops.size(); ++i) {
    if (ops[i].Kind != CanvasOpKind::Rectangle || ops[i].Box != box) continue;
    cell.push_back(ops[i]);
    // Collects everything up to the next Rectangle, so a cell's texts and its discard line come
    // along with it.
    for (size_t j = i + 1; j < ops.size() && ops[j].Kind != CanvasOpKind::Rectangle; ++j)
      cell.push_back(ops[j]);
  }
  return cell;
}

TEST(Report, PlateTableCells) {
  ReportData data = SampleData();
  data.plate.At(2, 4).Outlier = true;  // control of cells
  data.plate.At(3, 5).Outlier = true;  // compound row
  Well& changed = data.plate.At(3, 6);
  changed.ChangedManually = true;
  changed.AbsorbanceBeforeEdit = 0.4321L;
  changed.Absorbance = 0.6L;
  data.plate.At(5, 1).Discarded = true;
  const auto ops = Report(data);

  const struct Case {
    int r, c;
    Rgb brush;
    Rgb font;
    FontStyle style;
    std::vector<std::pair<Point, std::string>> texts;
  } cases[] = {
      {0, 0, colors::kSilver, colors::kBlack, {.Bold = true}, {{{650, 4350}, " "}}},
      {0, 12, colors::kSilver, colors::kBlack, {.Bold = true}, {{{4250, 4350}, " 12"}}},
      {8, 0, colors::kSilver, colors::kBlack, {.Bold = true}, {{{650, 5710}, "H"}}},
      {2, 1, colors::kWhite, colors::kBlue, {.Underline = true}, {{{950, 4690}, "0.800"}}},
      {2,
       4,
       colors::kWhite,
       colors::kRed,
       {.Bold = true, .Underline = true},
       {{{1850, 4690}, "0.800"}}},
      {2,
       10,
       colors::kWhite,
       colors::kGreen,
       {.Italic = true, .Underline = true},
       {{{3650, 4690}, "0.100"}}},
      {3, 1, colors::kWhite, colors::kBlack, {}, {{{950, 4860}, "0.500"}}},
      {3, 5, colors::kWhite, colors::kRed, {.Bold = true}, {{{2150, 4860}, "0.500"}}},
      {3,
       6,
       colors::kPink,
       colors::kBlack,
       {},
       {{{2410, 4820}, "o:0.432"}, {{2410, 4890}, "n:0.600"}}},
      {4, 1, colors::kWhite, colors::kGrey, {.Italic = true}, {{{950, 5030}, "0.500"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cell " << c.r << "," << c.c);
    const auto cell = CellOps(ops, c.r, c.c);
    ASSERT_EQ(cell.size(), 1 + c.texts.size());
    EXPECT_EQ(cell[0].Brush.Color, c.brush);
    EXPECT_EQ(cell[0].Pen, (PenState{colors::kBlack, 1, PenStyle::Solid}));
    for (size_t i = 0; i < c.texts.size(); ++i) {
      const CanvasOp& text = cell[i + 1];
      EXPECT_EQ(text.Kind, CanvasOpKind::TextRectAt);
      EXPECT_EQ(text.Box, cell[0].Box);
      EXPECT_EQ(text.At, c.texts[i].first);
      EXPECT_EQ(text.Text, c.texts[i].second);
      EXPECT_EQ(text.Font.Color, c.font);
      EXPECT_EQ(text.Font.Style, c.style);
      EXPECT_EQ(text.Font.Name, "Courier New");
      EXPECT_EQ(text.Font.Size, 8);
    }
  }

  const auto discarded = CellOps(ops, 5, 1);
  ASSERT_EQ(discarded.size(), 3u);
  EXPECT_EQ(discarded[2].Kind, CanvasOpKind::Line);
  // A discarded well is crossed by one line from its top-left corner to its bottom-right corner.
  EXPECT_EQ(discarded[2].Box, (Rect{900, 5150, 1200, 5320}));
  EXPECT_EQ(discarded[2].Pen, (PenState{colors::kBlack, 1, PenStyle::Solid}));
  // The count is 9 × 13 because the plate's rows and columns each add one heading row or column.
  EXPECT_EQ(OpsOfKind(ops, CanvasOpKind::Rectangle).size(), 9u * 13u);
}

TEST(Report, AbsorbanceColours) {
  ReportData data = SampleData();
  data.settings.PrintAbsorbanceColors = true;
  data.settings.DiscardOutliers = true;
  // Binary fractions, so that the half-way level is an exact tie.
  for (int c = 1; c <= 9; ++c) data.plate.At(2, c).Absorbance = 0.75L;
  for (int c = 10; c <= 12; ++c) data.plate.At(2, c).Absorbance = 0.25L;
  // With outliers discarded, the 5 is dropped from the cells statistics, so the cells mean stays
  // 0.75 and 0.5 lands exactly half way between 0.25 and 0.75.
  data.plate.At(2, 5).Absorbance = 5;      // an outlier of the control of cells
  data.plate.At(3, 1).Absorbance = 0.25L;  // the medium mean
  data.plate.At(3, 2).Absorbance = 0.9L;   // above the cells mean
  data.plate.At(3, 3).Absorbance = 0.5L;   // half way: 127.5 → 128
  data.plate.At(3, 4).ChangedManually = true;
  const struct Case {
    AssessmentColor color;
    // Judging by these cases, the chosen colour keeps two channels at 255 and lowers the third by
    // the level: the medium mean gives level 0 (white), above the cells gives 255, and half way
    // gives 128, so 255 − 128 = 127.
    Rgb medium, high, half;
  } cases[] = {{AssessmentColor::Yellow, {255, 255, 255}, {255, 255, 0}, {255, 255, 127}},
               {AssessmentColor::Fuchsia, {255, 255, 255}, {255, 0, 255}, {255, 127, 255}}};
  for (const Case& c : cases) {
    // Each case works on a fresh copy, because drawing the report writes the outlier flag back
    // into the plate.
    ReportData copy = data;
    copy.settings.AbsorbanceColor = c.color;
    const auto ops = Report(copy);
    EXPECT_EQ(CellOps(ops, 3, 1)[0].Brush.Color, c.medium);
    EXPECT_EQ(CellOps(ops, 3, 2)[0].Brush.Color, c.high);
    EXPECT_EQ(CellOps(ops, 3, 3)[0].Brush.Color, c.half);
    // With absorbance colours on, a manually changed well takes its level colour instead of the
    // pink it gets otherwise.
    EXPECT_NE(CellOps(ops, 3, 4)[0].Brush.Color, colors::kPink);
    // The report's own control statistics flagged the outlier.
    EXPECT_TRUE(copy.plate.At(2, 5).Outlier);
    EXPECT_EQ(CellOps(ops, 2, 5)[1].Font.Color, colors::kRed);
  }
}

TEST(Report, ControlMessagesOnlyWithAbsorbanceColours) {
  ReportData data = SampleData();
  // Discarding all nine cells controls leaves no cells statistics. That is reported only when
  // colours are printed, since only they need the controls.
  for (int c = 1; c <= 9; ++c) data.plate.At(2, c).Discarded = true;
  std::vector<std::string> messages;
  Report(data, &messages);
  EXPECT_TRUE(messages.empty());
  data.settings.PrintAbsorbanceColors = true;
  Report(data, &messages);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("You have manually discarded all values in the control of cells", 0),
            0u);
  data.settings.ControlRow = 0;  // no controls to compare with: no statistics, no failure
  messages.clear();
  const auto ops = Report(data, &messages);
  EXPECT_TRUE(messages.empty());
  // Without a control row the report still colours the wells; here the first compound well gets
  // full yellow.
  EXPECT_EQ(CellOps(ops, 3, 1)[0].Brush.Color, (Rgb{255, 255, 0}));
}

// Where the recording canvas's measure puts a text drawn by TextOut.
Rect TextOutSpan(const CanvasOp& op) {
  int chars = 0;
  for (const char c : op.Text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  // This repeats the recording canvas's measure: 0.6 em a character and 1.2 em a line at 600/72
  // pixels per point.
  const double em = op.Font.Size * kPixelsPerPoint;
  return {op.At.X, op.At.Y, op.At.X + static_cast<int>(std::lround(chars * 0.6 * em)),
          op.At.Y + static_cast<int>(std::lround(1.2 * em))};
}

TEST(Report, LongTextsAreCutWithAnEllipsisAndOverlapNothing) {
  // Names of 120 W characters are too wide for any column, which forces every title, header line
  // and controls line to be cut.
  const std::string longName(120, 'W');
  const struct Case {
    const char* name;
    int controlRow;
    CalcMethod method;
  } cases[] = {{"controls left", 2, CalcMethod::TwoPoint},
               {"controls right", 6, CalcMethod::TwoPoint},
               {"nonlinear titles", 2, CalcMethod::NonlinearRegression}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportData data = SampleData();
    data.settings.ControlRow = c.controlRow;
    data.settings.Method = c.method;
    data.settings.OutlierSDs = 123456789;  // the controls' lines run long too
    for (int i = 1; i <= kPlateRows; ++i) {
      if (i == c.controlRow) continue;
      data.settings.CompoundRows[i - 1] = {true, longName, "1000; 100; 10; 1"};
      // The two-byte "é" at the end must never survive a cut, which proves that cutting stops on
      // whole characters before the ellipsis.
      data.results[i - 1] = SampleResult(longName + "é");
    }
    data.testInfo = {.TestName = longName,
                     .CellLine = longName,
                     .Researcher = longName,
                     .CellConcentration = longName,
                     .WaveLength = longName,
                     .TestDate = longName,
                     .Comments = longName};
    RecordingCanvas canvas(4961, 7016, kPixelsPerPoint);
    DrawReport(canvas, data, AnalysisContext{});

    std::vector<Rect> spans;
    int cut = 0;
    for (const CanvasOp& op : OpsOfKind(canvas.Ops(), CanvasOpKind::TextOut)) {
      // The legend's fixed lines stand closer than a line's height; its texts
      // are short and fixed.
      if (op.At.Y >= 4400 && op.At.Y <= 5670) continue;
      const Rect span = TextOutSpan(op);
      EXPECT_LE(span.Right, 4961) << op.Text;
      const bool blocks = op.At.Y >= 650 && op.At.Y < 4250;
      // Inside the block area (650 to 4250), texts in the left column must end by the 2350 divider
      // and the others by 4550; everywhere else only the 4961 page width limits them.
      EXPECT_LE(span.Right, blocks && op.At.X < 2350 ? 2350 : blocks ? 4550 : 4961) << op.Text;
      for (const Rect& other : spans) {
        const bool overlap = span.Left < other.Right && other.Left < span.Right &&
                             span.Top < other.Bottom && other.Top < span.Bottom;
        EXPECT_FALSE(overlap) << op.Text;
      }
      spans.push_back(span);
      if (op.Text.find("…") != std::string::npos) {
        ++cut;
        // Whole characters only, and the ellipsis right after them.
        EXPECT_EQ(op.Text.find("é"), std::string::npos) << op.Text;
      }
    }
    // 7 header lines, 7 titles, and 4 or 5 lines of the controls.
    EXPECT_GE(cut, 7 + 7 + (c.method == CalcMethod::TwoPoint ? 1 : 0));
  }
}

GrowthMetrics SampleGrowth() {
  GrowthMetrics growth;
  growth.GI50.Dose = 12.3456;
  growth.TGI.Dose = 456.789;
  // An LC50 beyond the highest dose of 1000 and a GR50 beyond the lowest dose of 1 print as ">
  // 1000" and "< 1".
  growth.LC50 = {std::nullopt, BeyondDoses::Highest, 1000};
  growth.GR50 = {std::nullopt, BeyondDoses::Lowest, 1};
  return growth;
}

// With a time-zero plate each compound block gets a line of growth numbers
// between its dose table and its method line, before its graph, overlapping
// nothing; rows without growth numbers are drawn as without a time-zero plate.
TEST(Report, GrowthLineUnderEachDoseTable) {
  ReportData plain = SampleData();
  const std::vector<CanvasOp> before = Report(plain);
  ReportData none = SampleData();
  // A growth vector of all nullopt must give exactly the ops of a report with no growth data, text
  // and position, op for op.
  none.growth.assign(kPlateRows, std::nullopt);
  const std::vector<CanvasOp> without = Report(none);
  ASSERT_EQ(without.size(), before.size());
  for (size_t k = 0; k < before.size(); ++k) {
    EXPECT_EQ(without[k].Text, before[k].Text);
    EXPECT_EQ(without[k].At, before[k].At);
  }

  ReportData data = SampleData();
  data.growth.assign(kPlateRows, std::nullopt);
  data.growth[2] = SampleGrowth();
  data.growth[4] = SampleGrowth();
  const std::vector<CanvasOp> ops = Report(data);
  std::vector<const CanvasOp*> lines;
  for (const CanvasOp& op : ops)
    if (op.Text.starts_with("GI50")) lines.push_back(&op);
  ASSERT_EQ(lines.size(), 2u);
  // Row C: left column, third box (680 + 2 × 900); row E: right column, first.
  const int tops[] = {2480, 680};
  const int lefts[] = {200, 2400};
  for (size_t k = 0; k < 2; ++k) {
    const CanvasOp& line = *lines[k];
    SCOPED_TRACE(line.Text);
    EXPECT_EQ(line.At.X, lefts[k]);
    const Rect span = TextOutSpan(line);
    // The graph starts 1200 right of the block's left edge, as its box at 1400 shows.
    EXPECT_LE(span.Right, lefts[k] + 1200 - 30);   // the graph's left edge, less the gap
    EXPECT_LE(span.Bottom, tops[k] + 775);         // above the method line
    EXPECT_GT(span.Top, tops[k] + 150 + 4 * 105);  // under the last dose
    EXPECT_NE(line.Text.find("12.35"), std::string::npos);
    EXPECT_NE(line.Text.find("> 1000"), std::string::npos);
    EXPECT_NE(line.Text.find("< 1"), std::string::npos);
  }
  std::vector<Rect> spans;
  for (const CanvasOp& op : OpsOfKind(ops, CanvasOpKind::TextOut)) {
    // Only the block area above the plate's rule is checked for overlaps.
    if (op.At.Y >= 4250) continue;
    const Rect span = TextOutSpan(op);
    for (const Rect& other : spans)
      EXPECT_FALSE(span.Left < other.Right && other.Left < span.Right && span.Top < other.Bottom &&
                   other.Top < span.Bottom)
          << op.Text;
    spans.push_back(span);
  }
}

// Seven long names, one of them with an IC50 far beyond the doses: every
// title keeps its results whole inside its column, the name giving way.
TEST(Report, LongNamesNeverHideAResult) {
  for (const size_t length : {55u, 60u, 80u}) {
    for (const CalcMethod method : {CalcMethod::TwoPoint, CalcMethod::LinearRegression}) {
      SCOPED_TRACE(std::to_string(length) + " characters, method " +
                   std::to_string(static_cast<int>(method)));
      ReportData data = SampleData();
      data.settings.Method = method;
      // A short unit leaves enough room for all the results even at the recording canvas's wide
      // measure, so only the name has to shrink.
      data.settings.Units = "uM";  // room for the results at the recording canvas's wide measure
      for (int i = 1; i <= kPlateRows; ++i) {
        if (i == data.settings.ControlRow) continue;
        std::string name = std::to_string(i) + " compound ";
        // Every name is padded with x to exactly this length, and its leading row number lets each
        // title be traced back to its row.
        name += std::string(length - name.size(), 'x');
        data.settings.CompoundRows[static_cast<size_t>(i - 1)] = {true, name, "1000; 100; 10; 1"};
        CompoundResult& result = data.results[static_cast<size_t>(i - 1)];
        result = SampleResult(name);
        result.IC50 = i;
      }
      // Index 7 is row H. An IC50 this large prints as "1.25E220", the longest result, and must
      // still fit whole.
      data.results[7].IC50 = 1.25e220L;
      const auto ops = Report(data);

      int titles = 0;
      for (const CanvasOp& op : OpsOfKind(ops, CanvasOpKind::TextOut)) {
        if (op.Font.Name != "Times New Roman") continue;
        ++titles;
        // Row numbers are single digits, so the first character is enough to find the row.
        const int row = op.Text[0] - '0';
        SCOPED_TRACE(op.Text);
        const std::string ic50 = row == 8 ? "1.25E220" : std::to_string(row) + ".00";
        const std::string results = method == CalcMethod::TwoPoint
                                        ? "; IC50: " + ic50 + " uM"
                                        : "; IC50 (Abs.): " + ic50 + " uM; 95% CI: 10.54, 14.32";
        EXPECT_TRUE(op.Text.starts_with(std::to_string(row) + " c"));
        // The ellipsis must come right before the results, so only the name was shortened.
        EXPECT_TRUE(op.Text.find("…" + results) != std::string::npos);
        EXPECT_LE(TextOutSpan(op).Right, op.At.X < 2350 ? 2350 : 4550);
      }
      EXPECT_EQ(titles, 7);
    }
  }
}

}  // namespace
}  // namespace milvastrin
