/*
 * PlateMapDrawing paints a PlateMapDraft as a grid with a grey caption row and column, colouring
 * each well by its role or compound tint. It overlays the marks that the Marks callback gives for
 * that well: edited, discarded, outlier and reading text. Pressing and dragging the left button
 * selects a rectangle of wells (Shift adds it to the earlier selection). SelectionChanged fires on
 * release and on SetSelection. The cell size follows the plate's row count, and the widget fixes
 * its size to sizeHint whenever the plate size changes.
 */
#include "ui/plate_map_drawing.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QToolTip>
#include <utility>

#include "model/number_format.h"
#include "ui/map_role_colors.h"

namespace milvastrin {
namespace {

// Caption fill, the fill of edited wells, the selection frame and the cell borders.
const QColor kHeaderGrey(128, 128, 128);
const QColor kChangedRed(255, 204, 204);
const QColor kSelectedFrame(0, 90, 200);
const QColor kGridLine(200, 200, 200);

// Cells small enough that a 384- or 1536-well plate fits the window.
QSize CellSize(const PlateSize& size) {
  // Plates of up to kPlateRows rows get 40 × 26 cells, those of up to 16 rows get 26 × 18, and
  // larger ones get 16 × 12.
  if (size.Rows <= kPlateRows) return {40, 26};
  if (size.Rows <= 16) return {26, 18};
  return {16, 12};
}

QString RoleText(MapRole role) {
  switch (role) {
    case MapRole::Cells:
      return QStringLiteral("control of cells");
    case MapRole::Medium:
      return QStringLiteral("control of medium");
    case MapRole::Compound:
      return QStringLiteral("compound");
    case MapRole::Empty:
      break;
  }
  return QStringLiteral("empty");
}

}  // namespace

PlateMapDrawing::PlateMapDrawing(QWidget* parent) : QWidget(parent) {
  // A zero size makes the first SetMap see a change of size, so the widget's fixed size is set
  // from the start.
  draft_.Size = {0, 0};
  SetMap(EmptyPlateMap({kPlateRows, kPlateColumns}));
}

void PlateMapDrawing::SetMap(const PlateMapDraft& draft) {
  // The size is compared before draft_ is overwritten.
  const bool resized = !(draft.Size == draft_.Size);
  draft_ = draft;
  cell_ = CellSize(draft_.Size);
  if (resized) {
    // The old selection's positions belong to another plate layout, so it is dropped.
    selection_.clear();
    setFixedSize(sizeHint());
  }
  update();
}

void PlateMapDrawing::SetSelection(WellSet wells) {
  selection_ = std::move(wells);
  update();
  // A set selection is reported at once, while a drag reports only on release.
  if (SelectionChanged) SelectionChanged();
}

QRect PlateMapDrawing::CellRect(int column, int row) const {
  return QRect(column * cell_.width(), row * cell_.height(), cell_.width(), cell_.height());
}

QSize PlateMapDrawing::sizeHint() const {
  // One extra cell for the captions and one pixel for the last border: 12 columns of 40 pixels
  // give 13 × 40 + 1 = 521.
  return {(draft_.Size.Columns + 1) * cell_.width() + 1,
          (draft_.Size.Rows + 1) * cell_.height() + 1};
}

std::optional<WellPosition> PlateMapDrawing::CellAt(QPoint point) const {
  // Negative coordinates are rejected first, because integer division would turn −5 / 40 into 0, a
  // caption cell.
  if (point.x() < 0 || point.y() < 0) return std::nullopt;
  const int column = point.x() / cell_.width();
  const int row = point.y() / cell_.height();
  // Caption cells (row 0 or column 0) are returned too; callers decide what they mean.
  if (column > draft_.Size.Columns || row > draft_.Size.Rows) return std::nullopt;
  return WellPosition{row, column};
}

WellSet PlateMapDrawing::Dragged(WellPosition to) const {
  // Callers only call this while a press is in progress, so anchor_ is set.
  const WellPosition from = *anchor_;
  WellPosition a = from;
  // The far corner is kept off the captions, so dragging onto a header stops at the first well.
  WellPosition b = {std::max(to.Row, 1), std::max(to.Column, 1)};
  // A press on a header takes whole columns (row 0), whole rows (column 0) or,
  // at the corner, the plate.
  if (from.Row == 0) {
    a.Row = 1;
    b.Row = draft_.Size.Rows;
  }
  if (from.Column == 0) {
    a.Column = 1;
    b.Column = draft_.Size.Columns;
  }
  a = {std::max(a.Row, 1), std::max(a.Column, 1)};
  // From the corner, the selection is always the whole plate, wherever the drag ends.
  if (from.Row == 0 && from.Column == 0) b = {draft_.Size.Rows, draft_.Size.Columns};
  return WellsBetween(a, b);
}

void PlateMapDrawing::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const std::optional<WellPosition> cell = CellAt(event->position().toPoint());
  if (!cell) return;
  anchor_ = cell;
  // With Shift, the selection before the press is the base that each drag step is joined to;
  // without it, each drag replaces the selection.
  before_ = event->modifiers() & Qt::ShiftModifier ? selection_ : WellSet{};
  selection_ = Joined(before_, Dragged(*cell));
  update();
}

void PlateMapDrawing::mouseMoveEvent(QMouseEvent* event) {
  if (!anchor_ || !(event->buttons() & Qt::LeftButton)) return;
  const QPoint p = event->position().toPoint();
  // Clamping keeps a drag outside the widget at the plate's edge instead of ending it.
  const int column = std::clamp(p.x() / cell_.width(), 0, draft_.Size.Columns);
  const int row = std::clamp(p.y() / cell_.height(), 0, draft_.Size.Rows);
  selection_ = Joined(before_, Dragged({row, column}));
  update();
}

void PlateMapDrawing::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !anchor_) return;
  // Clearing the anchor ends the drag, so later moves no longer change the selection.
  anchor_.reset();
  if (SelectionChanged) SelectionChanged();
}

bool PlateMapDrawing::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const std::optional<WellPosition> cell = CellAt(help->pos());
    // Only wells get a tooltip; captions and points outside the grid hide it.
    if (cell && cell->Row > 0 && cell->Column > 0)
      QToolTip::showText(help->globalPos(), ToolTipOf(*cell), this,
                         CellRect(cell->Column, cell->Row));
    else
      QToolTip::hideText();
    return true;
  }
  return QWidget::event(event);
}

QString PlateMapDrawing::ToolTipOf(WellPosition well) const {
  const MapWell& mapWell = WellOf(draft_, well);
  QString text =
      QString::fromStdString(MapWellName(well)) + QStringLiteral(": ") + RoleText(mapWell.Role);
  if (mapWell.Role == MapRole::Compound)
    text += QStringLiteral(" ") + QString::fromStdString(mapWell.Compound) +
            QStringLiteral(", dose ") + QString::fromStdString(MapDoseText(mapWell.Dose));
  if (Marks) {
    const WellMarks marks = Marks(well);
    // The reading line is added only when Marks gives text for the well.
    if (!marks.Text.isEmpty()) text += QStringLiteral("\nReading: ") + marks.Text;
  }
  return text;
}

void PlateMapDrawing::PaintWell(QPainter& painter, WellPosition well, const QRect& rect) const {
  const MapWell& mapWell = WellOf(draft_, well);
  const WellMarks marks = Marks ? Marks(well) : WellMarks{};
  // An edited well's red replaces its role colour.
  const QColor fill = marks.Edited ? kChangedRed : MapWellColor(draft_, mapWell);
  painter.fillRect(rect, fill);
  painter.setPen(kGridLine);
  painter.drawRect(rect.adjusted(0, 0, -1, -1));
  if (marks.Discarded) {
    painter.setPen(QColor(0, 0, 0));
    // QRect's bottomRight lies one pixel inside, so +1 runs the diagonal to the true corner.
    painter.drawLine(rect.topLeft(), rect.bottomRight() + QPoint(1, 1));
  }
  // The dose, or the reading of a loaded plate, where the cell has room.
  QString text = marks.Text;
  // A compound's dose is written only on plates of up to kPlateRows rows, with three significant
  // digits.
  if (text.isEmpty() && mapWell.Role == MapRole::Compound && draft_.Size.Rows <= kPlateRows)
    text = QString::fromStdString(FormatGeneral(mapWell.Dose, 3));
  // The controls' letters tell them from a pale compound tint.
  if (text.isEmpty() && draft_.Size.Rows <= 16 &&
      (mapWell.Role == MapRole::Cells || mapWell.Role == MapRole::Medium))
    text = mapWell.Role == MapRole::Cells ? QStringLiteral("C") : QStringLiteral("M");
  // On larger plates a reading is not drawn, so its outlier is shown by the red square of the else
  // branch instead.
  if (!text.isEmpty() && (draft_.Size.Rows <= kPlateRows || marks.Text.isEmpty())) {
    painter.setPen(marks.Outlier ? QColor(255, 0, 0) : TextColorOn(fill));
    painter.drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignCenter, text);
  } else if (marks.Outlier) {
    // The square covers the middle third of the cell: on a 16 × 12 cell, the 6 × 4 pixels from (5,
    // 4).
    painter.fillRect(
        rect.adjusted(rect.width() / 3, rect.height() / 3, -rect.width() / 3, -rect.height() / 3),
        QColor(255, 0, 0));
  }
  if (Contains(selection_, well)) {
    painter.setPen(QPen(kSelectedFrame, 2));
    painter.setBrush(Qt::NoBrush);
    // The frame is drawn last, over the fill and the text.
    painter.drawRect(rect.adjusted(1, 1, -1, -1));
  }
}

void PlateMapDrawing::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), palette().window());
  QFont font = painter.font();
  // Half the cell height, but at least 7 pixels: 26 gives 13, 18 gives 9, and 12 gives 7 instead
  // of 6.
  font.setPixelSize(std::max(7, cell_.height() / 2));
  painter.setFont(font);
  for (int row = 0; row <= draft_.Size.Rows; ++row) {
    for (int column = 0; column <= draft_.Size.Columns; ++column) {
      const QRect rect = CellRect(column, row);
      if (!event->rect().intersects(rect)) continue;
      painter.save();
      painter.setClipRect(rect);
      if (row == 0 || column == 0) {
        painter.fillRect(rect, kHeaderGrey);
        painter.setPen(QColor(255, 255, 255));
        // Column numbers go along the top, row names down the left side, and the corner stays
        // blank.
        const QString caption = row == 0 && column > 0   ? QString::number(column)
                                : column == 0 && row > 0 ? QString::fromStdString(PlateRowName(row))
                                                         : QString();
        painter.drawText(rect, Qt::AlignCenter, caption);
      } else {
        PaintWell(painter, {row, column}, rect);
      }
      painter.restore();
    }
  }
}

}  // namespace milvastrin
