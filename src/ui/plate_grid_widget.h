#pragma once
// A 13 x 9 string grid whose cells the owner draws: one fixed row and column,
// 36 x 22 pixel cells, no grid lines, no scroll bars, no in-place editing.

#include <QString>
#include <QWidget>
#include <array>
#include <functional>

namespace milvastrin {

class PlateGridWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kColumns = 13;
  static constexpr int kRows = 9;
  static constexpr int kColumnWidth = 36;
  static constexpr int kRowHeight = 22;

  explicit PlateGridWidget(QWidget* parent = nullptr);

  QString Cell(int column, int row) const { return cells_[row][column]; }
  // Setting a cell's text redraws that cell.
  void SetCell(int column, int row, const QString& text);
  QRect CellRect(int column, int row) const;

  // The grid's current cell, set by the last click or arrow key (column, row
  // from 0); marked while the grid has the focus.
  int Col() const { return col_; }
  int Row() const { return row_; }
  void SetCurrentCell(int column, int row);

  std::function<void(QPainter& painter, int column, int row, const QRect& rect)> DrawCell;
  std::function<void()> Click;
  // Called once before the cells of a paint are drawn.
  std::function<void()> BeforePaint;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  std::array<std::array<QString, kColumns>, kRows> cells_{};
  int col_ = 1;
  int row_ = 1;
};

}  // namespace milvastrin
