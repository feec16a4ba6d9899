/*
 * PlateGridWidget keeps its cell texts in one row-major vector of columns_ × rows_ entries. It
 * maps pixels to cells by integer division by the fixed cell size and repaints only the cells that
 * meet the update rect, handing each to DrawCell or, failing that, drawing its text. The current
 * cell (col_, row_) moves with clicks and arrow keys and stays out of caption row 0 and caption
 * column 0. The owner reacts through Click, which fires on a click or on Return, Enter or Space.
 */
#include "ui/plate_grid_widget.h"

#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QToolTip>
#include <algorithm>

namespace milvastrin {

PlateGridWidget::PlateGridWidget(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  // paintEvent fills its whole update rect itself, so Qt may skip erasing the background.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlateGridWidget::SetGridSize(int columns, int rows, int columnWidth, int rowHeight) {
  columns_ = columns;
  rows_ = rows;
  columnWidth_ = columnWidth;
  rowHeight_ = rowHeight;
  // Cell (column, row) sits at row × columns + column; on 13 × 9 that is 117 entries, and (2, 3)
  // is entry 41.
  cells_.assign(static_cast<size_t>(columns * rows), QString());
  // The current cell is only clamped from above; it keeps its place when the grid grows.
  col_ = std::min(col_, columns - 1);
  row_ = std::min(row_, rows - 1);
  update();
}

bool PlateGridWidget::Inside(int column, int row) const {
  return column >= 0 && column < columns_ && row >= 0 && row < rows_;
}

QString PlateGridWidget::Cell(int column, int row) const {
  // An out-of-range read yields an empty string rather than touching the vector.
  return Inside(column, row) ? cells_[static_cast<size_t>(row * columns_ + column)] : QString();
}

void PlateGridWidget::SetCell(int column, int row, const QString& text) {
  if (!Inside(column, row)) return;
  cells_[static_cast<size_t>(row * columns_ + column)] = text;
  update(CellRect(column, row));
}

QRect PlateGridWidget::CellRect(int column, int row) const {
  return QRect(column * columnWidth_, row * rowHeight_, columnWidth_, rowHeight_);
}

void PlateGridWidget::SetCurrentCell(int column, int row) {
  // The old cell is repainted so its focus frame disappears, then the new one so the frame appears
  // there.
  update(CellRect(col_, row_));
  col_ = column;
  row_ = row;
  update(CellRect(col_, row_));
}

bool PlateGridWidget::event(QEvent* event) {
  // Tooltips are handled here only when WellToolTips is on; every other event goes to QWidget.
  if (event->type() != QEvent::ToolTip || !WellToolTips) return QWidget::event(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  // Integer division finds the cell: x = 80 with 36-pixel columns gives column 2.
  const int column = help->pos().x() / columnWidth_;
  const int row = help->pos().y() / rowHeight_;
  // Captions and points outside the grid hide any tooltip still shown.
  if (!Inside(column, row) || column == 0 || row == 0) {
    QToolTip::hideText();
    event->ignore();
    return true;
  }
  // The row caption, the column caption and the cell text form the tip, and the cell rect keeps it
  // shown while the pointer stays inside.
  QToolTip::showText(help->globalPos(),
                     Cell(0, row) + Cell(column, 0) + QStringLiteral(": ") + Cell(column, row),
                     this, CellRect(column, row));
  return true;
}

void PlateGridWidget::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // The focus frame is drawn only while the widget has the focus, so gaining or losing it repaints
  // the current cell.
  update(CellRect(col_, row_));
}

void PlateGridWidget::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update(CellRect(col_, row_));
}

void PlateGridWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), palette().window());
  // BeforePaint runs after the background is filled and before the first cell is drawn.
  if (BeforePaint) BeforePaint();
  for (int row = 0; row < rows_; ++row) {
    for (int column = 0; column < columns_; ++column) {
      const QRect rect = CellRect(column, row);
      if (!event->rect().intersects(rect)) continue;
      // save/restore keep the pen, font and clip that DrawCell sets from leaking into the next
      // cell, and the clip keeps its drawing inside the cell.
      painter.save();
      painter.setClipRect(rect);
      if (DrawCell) {
        DrawCell(painter, column, row, rect);
      } else {
        painter.drawText(rect.adjusted(5, 5, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                         Cell(column, row));
      }
      painter.restore();
    }
  }
  // The keys move and open the current cell: it shows where they act.
  if (hasFocus()) {
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // The inset keeps the dotted frame inside the cell's rect.
    painter.drawRect(CellRect(col_, row_).adjusted(1, 1, -2, -2));
  }
}

void PlateGridWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  // A press beyond the last cell gives an index past the grid, which Inside rejects.
  const int column = p.x() / columnWidth_;
  const int row = p.y() / rowHeight_;
  if (!Inside(column, row)) return;
  // The fixed row and column are captions: they open nothing.
  if (column == 0 || row == 0) return;
  SetCurrentCell(column, row);
  if (Click) Click();
}

void PlateGridWidget::keyPressEvent(QKeyEvent* event) {
  int column = col_;
  int row = row_;
  switch (event->key()) {
    case Qt::Key_Left:
      // Arrows stop at column 1 and row 1 at one end and at the last column and row at the other,
      // so keys never reach a caption.
      column = std::max(1, column - 1);
      break;
    case Qt::Key_Right:
      column = std::min(columns_ - 1, column + 1);
      break;
    case Qt::Key_Up:
      row = std::max(1, row - 1);
      break;
    case Qt::Key_Down:
      row = std::min(rows_ - 1, row + 1);
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      // Activation leaves the current cell where it is; Click reads it through Col() and Row().
      if (Click) Click();
      return;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  SetCurrentCell(column, row);
}

}  // namespace milvastrin
