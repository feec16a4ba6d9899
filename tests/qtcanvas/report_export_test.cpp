/*
 * Tests the Qt export of the calculated report and of single-compound graphs. A fixture plate is
 * run through RunCalculation to fill a ReportData. Each test writes that data as PDF, PNG or SVG
 * into the fixture's QTemporaryDir. PDFs are checked by running the poppler command-line tools
 * through popen, and images through QImage and QSvgRenderer. Write failures are checked through
 * the runtime_error text, and a FIFO with an alarm checks that targets which are not regular files
 * are refused. Setting MILVASTRIN_KEEP_REPORT copies the outputs next to that prefix so they can
 * be viewed.
 */
#include "qtcanvas/report_export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/calculation_run.h"
#include "qt_app_environment.h"
#include "qtcanvas/graph_export.h"

namespace milvastrin {
namespace {

// Output of a shell command, or nullopt when it failed to run.
std::optional<std::string> ShellOutput(const std::string& command) {
  // The suffix sends the command's stderr away, so a missing tool leaves no noise; the loop reads
  // until fread returns 0 at end of stream.
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string output;
  std::array<char, 4096> buffer{};
  size_t n = 0;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), n);
  // pclose gives the exit status, so any nonzero exit, including the shell's "not found", yields
  // nullopt even when some output was read.
  if (pclose(pipe) != 0) return std::nullopt;
  return output;
}

// Runs of blanks as one blank: the text extraction spaces words by position.
std::string Squeezed(const std::string& text) {
  std::string result;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\t';
    // A blank is dropped only when the text so far already ends in a space, so "a \n\t b" becomes
    // "a b" and leading blanks become a single space.
    if (blank && !result.empty() && result.back() == ' ') continue;
    result += blank ? ' ' : c;
  }
  return result;
}

bool HavePoppler() {
  // Either probe exiting with 0 counts; pdftotext and pdftoppm, used later, are not probed on
  // their own.
  return ShellOutput("pdfinfo -v").has_value() || ShellOutput("command -v pdfinfo").has_value();
}

// A plate in the shape of a real MTT run: controls in row H, two compounds
// with falling absorbances, a changed well, a discarded well.
ReportData CalculatedReport() {
  ReportData data;
  Plate& plate = data.plate;
  plate.LoadedFileName = "/data/plates/2024/mtt_run_7.txt";
  const Extended row1[] = {0.12, 0.13, 0.12, 0.31, 0.29, 0.33, 0.61, 0.58, 0.63, 0.80, 0.78, 0.82};
  const Extended row2[] = {0.20, 0.22, 0.21, 0.45, 0.43, 0.47, 0.70, 0.72, 0.69, 0.81, 0.79, 0.83};
  // Rows 1 to 7 get a 0.5 baseline, then rows 2 and 4 get the two falling series; control row 8
  // holds 0.85 + 0.01*(c%3) in columns 1 to 9 (c=1 gives 0.86, c=3 gives 0.85) and 0.08 in columns
  // 10 to 12.
  for (int c = 1; c <= kPlateColumns; ++c) {
    for (int r = 1; r <= 7; ++r) plate.At(r, c).Absorbance = 0.5L;
    plate.At(2, c).Absorbance = row1[c - 1];
    plate.At(4, c).Absorbance = row2[c - 1];
    plate.At(8, c).Absorbance = c <= 9 ? 0.85L + 0.01L * (c % 3) : 0.08L;
  }
  // The edited well keeps its earlier value 0.95 beside its current 0.29 (row1[4]); the PDF test
  // expects both, as "o:0.950" and "n:0.290".
  plate.At(2, 5).ChangedManually = true;
  plate.At(2, 5).AbsorbanceBeforeEdit = 0.95L;
  plate.At(4, 12).Discarded = true;

  CalcSettings& settings = data.settings;
  settings.ControlRow = 8;
  settings.Method = CalcMethod::LinearRegression;
  settings.CompoundRows[1] = {true, "Cisplatin", "100; 10; 1; 0.1"};
  settings.CompoundRows[3] = {true, "Doxorubicin", "10; 1; 0.1; 0.01"};

  AnalysisContext context;
  // A fixed seed makes repeated runs give the same numbers, so the report texts can be compared.
  context.Seed = 1;
  const RunOutput run = RunCalculation(plate, settings, data.controls, data.results, context);
  // EXPECT rather than ASSERT: gtest's fatal assertions only compile in functions returning void.
  EXPECT_TRUE(run.Completed);

  data.testInfo = {.TestName = "MTT run 7",
                   .CellLine = "HeLa",
                   .Researcher = "J. Doe",
                   .CellConcentration = "5000 cells/well",
                   .WaveLength = "570",
                   .TestDate = "01/02/2024",
                   .Comments = "Second plate"};
  // Printed in brackets after the data file path in the report header, as the PDF test expects.
  data.fileModificationTime = "31/01/2024 09:05";
  return data;
}

class ReportExport : public testing::Test {
 protected:
  // Names resolve inside the fixture's temporary directory, which QTemporaryDir removes by default
  // when the fixture is destroyed.
  std::string PathOf(const char* name) const { return dir_.filePath(name).toStdString(); }
  QTemporaryDir dir_;
};

TEST_F(ReportExport, PdfIsOneA4PageWithTheReportTexts) {
  // A missing poppler install fails the test rather than skipping it.
  ASSERT_TRUE(HavePoppler()) << "pdfinfo and pdftotext (poppler-utils) are missing";
  ReportData data = CalculatedReport();
  const std::string pdf = PathOf("report.pdf");
  WriteReportPdf(pdf, data, {});

  const auto info = ShellOutput("pdfinfo '" + pdf + "'");
  ASSERT_TRUE(info.has_value());
  // After squeezing, the newline that follows the count becomes a space, so "Pages: 1 " cannot
  // match "Pages: 10".
  EXPECT_NE(Squeezed(*info).find("Pages: 1 "), std::string::npos) << *info;
  EXPECT_NE(info->find("(A4)"), std::string::npos) << *info;

  // -layout keeps words at their page positions, and "-" sends the text to stdout for ShellOutput
  // to capture.
  const auto text = ShellOutput("pdftotext -layout '" + pdf + "' -");
  ASSERT_TRUE(text.has_value());
  for (const char* expected :
       {"Name of test:  MTT run 7", "Researcher:  J. Doe", "Filter wavelength:  570",
        "Data file: /data/plates/2024/mtt_run_7.txt   [31/01/2024 09:05]",
        "This report was produced by Milvastrin 1.2.0 software",
        "Cisplatin; IC50 (Abs.):", "Doxorubicin; IC50 (Abs.):", "ug/ml  | Avg ± SD    | % inh",
        "Method: linear regression", "Control of cells:", "Calculation method:   linear regression",
        "Y axis:  Linear", "X axis:  Logarithmic (10)", "Legend:", "o:0.950", "n:0.290"}) {
    // Both sides are squeezed, so the runs of spaces in the expected strings need not match the
    // widths the layout produces.
    EXPECT_NE(Squeezed(*text).find(Squeezed(expected)), std::string::npos) << expected;
  }

  // Rendered, for a look at the page.
  const std::string png = PathOf("report");
  // 50 dpi keeps the image small; -singlefile writes exactly png + ".png", with no page-number
  // suffix.
  ASSERT_TRUE(
      ShellOutput("pdftoppm -r 50 -png -singlefile '" + pdf + "' '" + png + "'").has_value());
  QImage page(QString::fromStdString(png + ".png"));
  ASSERT_FALSE(page.isNull());
  // 210 mm / 25.4 * 50 = 413.4 px and 297 mm gives 584.6 px; the tolerance of 2 absorbs rounding.
  EXPECT_NEAR(page.width(), 413, 2);  // 210 mm at 50 dpi
  EXPECT_NEAR(page.height(), 585, 2);
  if (const char* keep = std::getenv("MILVASTRIN_KEEP_REPORT")) {
    QFile::copy(QString::fromStdString(pdf), QString::fromUtf8(keep) + ".pdf");
    page.save(QString::fromUtf8(keep) + ".png");
  }
}

TEST_F(ReportExport, PdfThatCannotBeWrittenThrows) {
  ReportData data = CalculatedReport();
  // The parent folders do not exist, so the file cannot be created.
  const std::string path = PathOf("missing/folder/report.pdf");
  try {
    WriteReportPdf(path, data, {});
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    // rfind(x, 0) == 0 is a prefix test, so the message may go on with the system's reason.
    EXPECT_EQ(std::string(e.what()).rfind("Cannot write the report to " + path, 0), 0u);
  }
}

// Each file is rendered whole in memory first: it ends as its format ends,
// and a target that is not a regular file is refused before any byte goes
// out, so a FIFO without a reader cannot hold the export up.
TEST_F(ReportExport, FilesAreWholeAndOnlyRegularFilesAreWritten) {
  ReportData data = CalculatedReport();
  const CompoundResult& result = data.results[1];
  struct Case {
    const char* name;
    std::string what;
    std::function<void(const std::string&)> write;
    std::string head;
    std::string tail;
  };
  // The outer lambda fixes the format; the inner one holds result by reference, which stays alive
  // for the whole loop, and the format by value.
  const auto graph = [&](GraphFormat format) {
    return [&, format](const std::string& path) {
      WriteGraphFile(path, format, result, DoseScale::Log10, ResponseScale::Linear, true);
    };
  };
  // Each case pairs a format's fixed first and last bytes; a file cut short would lack its tail.
  const std::vector<Case> cases{
      {"B.png", "graph", graph(GraphFormat::Png), "\x89PNG",
       std::string("IEND\xae\x42\x60\x82", 8)},
      {"B.svg", "graph", graph(GraphFormat::Svg), "<?xml", "</svg>\n"},
      {"B.pdf", "graph", graph(GraphFormat::Pdf), "%PDF-", "%%EOF\n"},
      {"report.pdf", "report", [&](const std::string& path) { WriteReportPdf(path, data, {}); },
       "%PDF-", "%%EOF\n"},
  };
  const std::string fifo = PathOf("fifo");
  // A named pipe with no reader: opening it for writing would block, so a writer that does not
  // refuse it first would hang.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = PathOf(c.name);
    // First to a regular file, whose bytes are then checked from head to tail.
    c.write(path);
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith(QByteArray::fromStdString(c.head)));
    EXPECT_TRUE(bytes.endsWith(QByteArray::fromStdString(c.tail)));

    ::alarm(10);  // a write that blocks on the FIFO ends the test run
    try {
      c.write(fifo);
      ADD_FAILURE() << "the FIFO was written";
    } catch (const std::runtime_error& e) {
      // The whole message is compared, so each writer must name its kind ("graph" or "report") and
      // the reason.
      EXPECT_EQ(std::string(e.what()),
                "Cannot write the " + c.what + " to " + fifo + ": not a regular file");
    }
    ::alarm(0);
  }
}

TEST_F(ReportExport, GraphPng) {
  ReportData data = CalculatedReport();
  const std::string path = PathOf("B.png");
  WriteGraphPng(path, data.results[1], DoseScale::Log10, ResponseScale::Linear, true);
  const QImage image(QString::fromStdString(path));
  ASSERT_FALSE(image.isNull());
  // 180 by 126 px, the same size the vector test below renders at.
  EXPECT_EQ(image.size(), QSize(180, 126));
  EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));  // background
  EXPECT_EQ(image.pixel(25, 50), qRgb(0, 0, 0));      // frame, left column
  EXPECT_EQ(image.pixel(174, 50), qRgb(0, 0, 0));     // frame, right column
  EXPECT_EQ(image.pixel(100, 105), qRgb(0, 0, 0));    // frame, bottom row
  EXPECT_EQ(image.pixel(100, 106), qRgb(255, 255, 255));
  // The frame is at column 25 and column 26 stays white, so the dotted level line starts at column
  // 27, row 56.
  EXPECT_EQ(image.pixel(27, 56), qRgb(255, 0, 255));  // level line at 50 %, dotted
  EXPECT_EQ(image.pixel(26, 56), qRgb(255, 255, 255));
  if (const char* keep = std::getenv("MILVASTRIN_KEEP_REPORT"))
    image.save(QString::fromUtf8(keep) + "_graph.png");

  // A missing parent folder makes the PNG writer throw too.
  EXPECT_THROW(WriteGraphPng(PathOf("missing/B.png"), data.results[1], DoseScale::Log10,
                             ResponseScale::Linear, true),
               std::runtime_error);
}

// An empty CompoundResult with a grey background: the corner outside the frame keeps the grey,
// while the plot area inside is white.
TEST(RenderGraphImage, KeepsTheBackground) {
  const QImage image = RenderGraphImage(CompoundResult{}, DoseScale::Log10, ResponseScale::Probit,
                                        {240, 240, 240}, true);
  EXPECT_EQ(image.pixel(179, 0), qRgb(240, 240, 240));
  EXPECT_EQ(image.pixel(100, 50), qRgb(255, 255, 255));
}

// A vector graph rendered at its nominal size shows the one-pixel lines of
// the PNG as whole black pixels, not as two grey halves. Qt's renderer, unlike
// poppler's, does not snap lines to pixels.
TEST_F(ReportExport, VectorGraphLinesCoverWholePixels) {
  ReportData data = CalculatedReport();
  const std::string svg = PathOf("B.svg");
  WriteGraphFile(svg, GraphFormat::Svg, data.results[1], DoseScale::Log10, ResponseScale::Linear,
                 true);
  QSvgRenderer renderer(QString::fromStdString(svg));
  ASSERT_TRUE(renderer.isValid());
  // The same pixel size as the PNG, so each unit of the SVG maps to one pixel.
  QImage image(180, 126, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    // With antialiasing on, a line straddling two pixels would paint both grey (near 128); the
    // dark (<64) and light (>191) thresholds below tell that apart from one black pixel.
    painter.setRenderHint(QPainter::Antialiasing, true);
    renderer.render(&painter);
  }
  const auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 64; };
  const auto light = [&](int x, int y) { return qGray(image.pixel(x, y)) > 191; };
  // Frame rows 5 and 105 and columns 25 and 174 must be dark, with light pixels on both sides of
  // each.
  for (const int x : {40, 100, 160}) {
    EXPECT_TRUE(light(x, 4) && dark(x, 5) && light(x, 6)) << x;        // frame top
    EXPECT_TRUE(light(x, 104) && dark(x, 105) && light(x, 106)) << x;  // frame bottom
  }
  for (const int y : {30, 80}) {
    EXPECT_TRUE(light(24, y) && dark(25, y) && light(26, y)) << y;
    EXPECT_TRUE(light(173, y) && dark(174, y) && light(175, y)) << y;
  }
}

TEST_F(ReportExport, SvgFontFamiliesEndInAGenericFamily) {
  ReportData data = CalculatedReport();
  const std::string path = PathOf("B.svg");
  WriteGraphFile(path, GraphFormat::Svg, data.results[1], DoseScale::Log10, ResponseScale::Linear,
                 true);
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString svg = QString::fromUtf8(file.readAll());
  // Captures the attribute value between the quotes; static, so the pattern is compiled once.
  static const QRegularExpression kFamily(QStringLiteral("font-family=\"([^\"]*)\""));
  int mono = 0;
  int count = 0;
  for (const QRegularExpressionMatch& match : kFamily.globalMatch(svg)) {
    const QString family = match.captured(1);
    ++count;
    // Ending each list in a generic family lets a viewer without the named font still pick a font
    // of the same kind.
    EXPECT_TRUE(family.endsWith(QStringLiteral(", monospace")) ||
                family.endsWith(QStringLiteral(", sans-serif")) ||
                family.endsWith(QStringLiteral(", serif")))
        << family.toStdString();
    // The bool adds 0 or 1; at least one exact monospace list is required.
    mono += family == QStringLiteral("Liberation Mono, monospace");
  }
  EXPECT_GT(count, 0);
  EXPECT_GT(mono, 0);  // the labels
}

}  // namespace
}  // namespace milvastrin
