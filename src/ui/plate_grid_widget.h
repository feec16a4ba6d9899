#pragma once
// A string grid whose cells the owner draws: one fixed row and column, 13 x 9
// cells of 36 x 22 pixels for 96 wells (SetGridSize for another plate), no grid
// lines, no scroll bars, no in-place editing.

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace milvastrin {

class PlateGridWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kColumns = 13;
  static constexpr int kRows = 9;
  static constexpr int kColumnWidth = 36;
  static constexpr int kRowHeight = 22;

  explicit PlateGridWidget(QWidget* parent = nullptr);

  // Cells of columnWidth x rowHeight pixels; every cell's text is cleared.
  void SetGridSize(int columns, int rows, int columnWidth, int rowHeight);
  int ColumnCount() const { return columns_; }
  int RowCount() const { return rows_; }

  QString Cell(int column, int row) const;
  // Setting a cell's text redraws that cell.
  void SetCell(int column, int row, const QString& text);
  QRect CellRect(int column, int row) const;

  // The grid's current cell, set by the last click or arrow key (column, row
  // from 0); marked while the grid has the focus.
  int Col() const { return col_; }
  int Row() const { return row_; }
  void SetCurrentCell(int column, int row);

  // Cells too small for a long reading: a well's tooltip names it and gives
  // its text ("B3: 0.1234").
  bool WellToolTips = false;

  std::function<void(QPainter& painter, int column, int row, const QRect& rect)> DrawCell;
  std::function<void()> Click;
  // Called once before the cells of a paint are drawn.
  std::function<void()> BeforePaint;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  bool Inside(int column, int row) const;
  int columns_ = kColumns;
  int rows_ = kRows;
  int columnWidth_ = kColumnWidth;
  int rowHeight_ = kRowHeight;
  std::vector<QString> cells_ = std::vector<QString>(kColumns * kRows);
  int col_ = 1;
  int row_ = 1;
};

}  // namespace milvastrin
