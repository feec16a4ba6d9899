#pragma once
// Cell drawing of the result grids: the header row as a fixed row, and every
// row whose inhibition text is exactly "0.00" or "100.00" (a clamped value)
// in red.

#include <QStyledItemDelegate>

namespace milvastrin {

class ResultGridDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

  // One cell of any of the eight grids.
  static void ResultGrid8DrawCell(QPainter& painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index);
  // The test on the row's inhibition text.
  static bool IsClampedRow(const QString& inhibitionText);
};

}  // namespace milvastrin
