#pragma once
// The plate picture of a map being drawn: each well in its role's colour,
// wells chosen with the mouse (click, drag a rectangle, Shift to add; a row or
// column header for the whole row or column, the corner for the plate), the
// well's name, role, compound and dose as its tooltip. The marks of a loaded
// plate (edited, outlier, discarded) are drawn over the role's colour.

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "import/plate_map_draft.h"
#include "ui/well_selection.h"

namespace milvastrin {

// What a loaded plate shows of a well.
struct WellMarks {
  QString Text;  // its reading; empty without a plate
  bool Edited = false;
  bool Outlier = false;
  bool Discarded = false;
};

class PlateMapDrawing : public QWidget {
  Q_OBJECT

 public:
  explicit PlateMapDrawing(QWidget* parent = nullptr);

  void SetMap(const PlateMapDraft& draft);
  const PlateMapDraft& Map() const { return draft_; }

  const WellSet& Selection() const { return selection_; }
  void SetSelection(WellSet wells);

  // A well's rectangle; the headers are row 0 and column 0.
  QRect CellRect(int column, int row) const;
  QSize sizeHint() const override;

  // Set by the window that has a plate loaded.
  std::function<WellMarks(WellPosition)> Marks;
  std::function<void()> SelectionChanged;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // Row and column under a point, 0 for a header; nullopt off the grid.
  std::optional<WellPosition> CellAt(QPoint point) const;
  // The wells from the press to here: headers stretch to whole rows or columns.
  WellSet Dragged(WellPosition to) const;
  void PaintWell(QPainter& painter, WellPosition well, const QRect& rect) const;
  QString ToolTipOf(WellPosition well) const;

  PlateMapDraft draft_;
  WellSet selection_;
  WellSet before_;  // the selection a Shift drag adds to
  std::optional<WellPosition> anchor_;
  QSize cell_;
};

}  // namespace milvastrin
