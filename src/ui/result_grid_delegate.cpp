/*
 * paint hands every cell to the static ResultGrid8DrawCell. That method fills the background,
 * draws the right and bottom grid lines and writes the text. It picks the text colour with
 * IsClampedRow on column 2 of the same row.
 */
#include "ui/result_grid_delegate.h"

#include <QPainter>

namespace milvastrin {

bool ResultGridDelegate::IsClampedRow(const QString& inhibitionText) {
  // The match is exact text, so "100.0" or "0.000" does not count as clamped.
  return inhibitionText == QStringLiteral("0.00") || inhibitionText == QStringLiteral("100.00");
}

void ResultGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  ResultGrid8DrawCell(*painter, option, index);
}

// Black text by default, red in a clamped row; the text's top-left corner
// sits 3 pixels from the cell's left edge, at its top.
void ResultGridDelegate::ResultGrid8DrawCell(QPainter& painter, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) {
  const QRect rect = option.rect;
  const bool header = index.row() == 0;
  // save and restore keep this cell's pen and font changes from carrying over to the next cell.
  painter.save();
  // Row 0 is filled with the button colour as a header; every other row gets the base colour.
  painter.fillRect(rect, header ? option.palette.button() : option.palette.base());
  painter.setPen(option.palette.color(QPalette::Mid));
  painter.drawLine(rect.topRight(), rect.bottomRight());
  painter.drawLine(rect.bottomLeft(), rect.bottomRight());

  const QString inhibition = index.sibling(index.row(), 2).data(Qt::DisplayRole).toString();
  painter.setPen(IsClampedRow(inhibition) ? QColor(255, 0, 0) : QColor(0, 0, 0));
  painter.setFont(option.font);
  const QRect textRect = rect.adjusted(3, 0, -1, 0);
  painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, index.data(Qt::DisplayRole).toString());
  painter.restore();
}

}  // namespace milvastrin
