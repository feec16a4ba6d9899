/*
 * Builds the results and graphs pages of a run from widgets at fixed pixel positions. Both pages
 * walk the visible slots from ShownSlots and place the n-th one at column n % PerLine and line n /
 * PerLine. Each widget is named by its slot number. Both finish with SizePage so the page is tall
 * enough for every line. A results box holds a read-only grid drawn by ResultGridDelegate and two
 * fitted labels; a graph holds a title, an image and the same two labels over a raised frame.
 */
#include "ui/results_for_layout.h"

#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QTableWidget>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/result_texts.h"
#include "output/report_text.h"
#include "qtcanvas/report_export.h"
#include "ui/fitted_labels.h"
#include "ui/result_grid_delegate.h"

namespace milvastrin {
namespace {

constexpr int kBoxWidth = 185;
// Horizontal pitch of the boxes: the 185-pixel box plus 7 pixels of gap.
constexpr int kBoxStep = 192;
constexpr int kGridRowHeight = 19;

void SetBold(QWidget* widget, int pixelSize = 0) {
  QFont font = widget->font();
  font.setBold(true);
  if (pixelSize > 0) font.setPixelSize(pixelSize);
  widget->setFont(font);
}

QString Numbered(const char* stem, size_t i) {
  // Names count from 1, so slot 0 gives "MapGroupBox1".
  return QString::fromLatin1(stem) + QString::number(static_cast<qulonglong>(i + 1));
}

std::vector<size_t> ShownSlots(const AssayState& state, const RunOutput& output) {
  std::vector<size_t> shown;
  // The loop stops at the shorter of the row texts and the results, so a slot is shown only when
  // both exist and its row is Visible.
  for (size_t i = 0; i < output.Rows.size() && i < state.results.size(); ++i)
    if (output.Rows[i].Visible) shown.push_back(i);
  return shown;
}

// As many boxes or graphs to a line as the page's width holds (four at the
// window's 96-well width).
size_t PerLine(int width) { return static_cast<size_t>(std::max(1, width / kBoxStep)); }

// Leftover room below the boxes or graphs, so the page scrolls to the last.
void SizePage(QWidget* page, int width, size_t count, int step) {
  const size_t perLine = PerLine(width);
  // Lines are rounded up: 9 items at 4 per line take 3 lines. With no items, one line's height is
  // still kept; 4 pixels of margin are added either way.
  const int lines = static_cast<int>((count + perLine - 1) / perLine);
  page->resize(width, std::max(1, lines) * step + 4);
}

}  // namespace

QWidget* LayoutResultsPage(const AssayState& state, const RunOutput& output,
                           const CalcSettings& settings, int width) {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("MapResultsPage"));
  const std::vector<size_t> shown = ShownSlots(state, output);
  size_t gridRows = 0;
  // The tallest grid among the shown compounds sets one height for every box, so the boxes line
  // up; shorter grids leave blank space below.
  for (size_t i : shown) gridRows = std::max(gridRows, output.Rows[i].Grid.size());
  const int gridHeight = static_cast<int>(gridRows) * kGridRowHeight + 2;
  // 21 pixels above the grid hold the title and 44 below it hold the two labels. For example, 8
  // grid rows give gridHeight 154 and boxHeight 219.
  const int boxHeight = 19 + 2 + gridHeight + 44;
  const size_t perLine = PerLine(width);
  for (size_t n = 0; n < shown.size(); ++n) {
    const size_t i = shown[n];
    const RowTexts& row = output.Rows[i];
    const CompoundResult& record = state.results[i];
    auto* box = new QGroupBox(page);
    box->setObjectName(Numbered("MapGroupBox", i));
    // Boxes are placed by n, the position among shown slots, so hidden slots leave no gaps. The
    // object name still uses the slot i.
    box->setGeometry(4 + static_cast<int>(n % perLine) * kBoxStep,
                     4 + static_cast<int>(n / perLine) * (boxHeight + 4), kBoxWidth, boxHeight);
    const std::string bottom = BottomText(record, settings);
    // The bottom text is joined after "; " only when it is not empty. The full name stays
    // available as the tooltip.
    const std::string title = bottom.empty() ? row.Title : row.Title + "; " + bottom;
    box->setTitle(FittedTitle(box->font(), kBoxWidth - 16, title, record.Name));
    box->setToolTip(QString::fromStdString(record.Name));

    // Every grid row must hold at least three texts, because all three columns are read below.
    auto* grid = new QTableWidget(static_cast<int>(row.Grid.size()), 3, box);
    grid->setObjectName(Numbered("MapResultGrid", i));
    grid->setGeometry(8, 21, 174, gridHeight);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setFocusPolicy(Qt::NoFocus);
    grid->setItemDelegate(new ResultGridDelegate(grid));
    // The column widths add up to 172 of the grid's 174 pixels, and both scroll bars are off.
    grid->setColumnWidth(0, 52);
    grid->setColumnWidth(1, 82);
    grid->setColumnWidth(2, 38);
    for (int r = 0; r < grid->rowCount(); ++r) {
      grid->setRowHeight(r, kGridRowHeight);
      for (int c = 0; c < 3; ++c) {
        const std::string& text = row.Grid[static_cast<size_t>(r)][static_cast<size_t>(c)];
        auto* item = new QTableWidgetItem(QString::fromStdString(text));
        // The tooltip repeats the text, for cells too narrow to show it.
        item->setToolTip(item->text());
        grid->setItem(r, c, item);
      }
    }
    auto* ic50 = new QLabel(box);
    ic50->setObjectName(Numbered("MapIC50Label", i));
    // The labels sit 6 and 24 pixels below the grid, inside the 44 pixels that boxHeight reserves.
    ic50->move(8, 21 + gridHeight + 6);
    SetBold(ic50);
    SetFittingLabel(ic50, kBoxWidth - 12, WindowIC50Texts(row, record, settings));
    auto* interval = new QLabel(box);
    interval->setObjectName(Numbered("MapCalcMethodLabel", i));
    interval->move(8, 21 + gridHeight + 24);
    SetBold(interval, 10);
    SetFittingLabel(interval, kBoxWidth - 12, {row.IntervalText});
  }
  // This step matches the vertical pitch used when placing the boxes above.
  SizePage(page, width, shown.size(), boxHeight + 4);
  return page;
}

QWidget* LayoutGraphsPage(const AssayState& state, const RunOutput& output,
                          const CalcSettings& settings, const QColor& background, int width) {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("MapGraphsPage"));
  const Rgb face{static_cast<uint8_t>(background.red()), static_cast<uint8_t>(background.green()),
                 static_cast<uint8_t>(background.blue())};
  const std::vector<size_t> shown = ShownSlots(state, output);
  constexpr int kGraphHeight = 185;
  const size_t perLine = PerLine(width);
  for (size_t n = 0; n < shown.size(); ++n) {
    const size_t i = shown[n];
    const RowTexts& row = output.Rows[i];
    const CompoundResult& record = state.results[i];
    // Each graph's frame is 191 pixels wide and 185 tall, placed at a pitch of 193 across and 187
    // down.
    const int left = 1 + static_cast<int>(n % perLine) * 193;
    const int top = 4 + static_cast<int>(n / perLine) * (kGraphHeight + 2);
    auto* bevel = new QFrame(page);
    bevel->setObjectName(Numbered("MapBevel", i));
    bevel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    bevel->setGeometry(left, top, 191, kGraphHeight);
    bevel->setToolTip(QString::fromStdString(record.Name));

    // The title, image and labels are children of the page, not of the frame, so they use page
    // coordinates offset by left and top.
    auto* title = new QLabel(page);
    title->setObjectName(Numbered("MapGraphTitleLabel", i));
    title->setGeometry(left + 2, top + 4, 188, 18);
    title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    SetBold(title, 13);
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 102, 204));
    title->setPalette(palette);
    title->setText(FittedTitle(title->font(), title->width(), row.Title, record.Name));
    title->setToolTip(QString::fromStdString(record.Name));

    auto* image = new QLabel(page);
    image->setObjectName(Numbered("MapGraphImage", i));
    image->setGeometry(left + 6, top + 26, 180, 126);
    image->setPixmap(QPixmap::fromImage(RenderGraphImage(record, settings.XScale, settings.YScale,
                                                         face, settings.ShowIndividualValues)));
    image->setToolTip(QString::fromStdString(record.Name));

    auto* ic50 = new QLabel(page);
    ic50->setObjectName(Numbered("MapGraphLabel", i));
    ic50->move(left + 6, top + 152);
    SetBold(ic50);
    SetFittingLabel(ic50, 183, WindowIC50Texts(row, record, settings));
    auto* interval = new QLabel(page);
    interval->setObjectName(Numbered("MapCILabel", i));
    interval->move(left + 6, top + 167);
    SetBold(interval, 10);
    SetFittingLabel(interval, 183, {row.IntervalText});
  }
  // Each line is the graph height plus the 2-pixel gap, as used for top above.
  SizePage(page, width, shown.size(), kGraphHeight + 2);
  return page;
}

}  // namespace milvastrin
