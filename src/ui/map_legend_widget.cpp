/*
 * Draws the map legend's entries one per line, each as a square colour swatch with a grey border
 * followed by its text. The size hint fits the widest text plus the swatch, and a new set of
 * entries updates both the geometry and the painting.
 */
#include "ui/map_legend_widget.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <utility>

namespace milvastrin {

MapLegendWidget::MapLegendWidget(QWidget* parent) : QWidget(parent) {}

void MapLegendWidget::SetEntries(std::vector<LegendEntry> entries) {
  entries_ = std::move(entries);
  updateGeometry();
  update();
}

// Each line is the font's height plus 4 px, and the swatch square is 4 px smaller than that.
int MapLegendWidget::LineHeight() const { return fontMetrics().height() + 4; }

QSize MapLegendWidget::sizeHint() const {
  int width = 0;
  for (const LegendEntry& entry : entries_)
    width = std::max(width, fontMetrics().horizontalAdvance(entry.Text));
  // The width is the widest text plus one line height for the swatch and 12 px of gaps; the height
  // is one line per entry plus 4 px.
  return {width + LineHeight() + 12, LineHeight() * static_cast<int>(entries_.size()) + 4};
}

void MapLegendWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int line = LineHeight();
  int y = 2;
  for (const LegendEntry& entry : entries_) {
    const QRect swatch(2, y + 2, line - 4, line - 4);
    painter.fillRect(swatch, entry.Color);
    painter.setPen(QColor(120, 120, 120));
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(line + 6, y, width() - line - 6, line), Qt::AlignVCenter | Qt::AlignLeft,
                     entry.Text);
    y += line;
  }
}

}  // namespace milvastrin
