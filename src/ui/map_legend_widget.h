#pragma once
// The legend of a drawn map's colours, one line per role and compound.

#include <QWidget>
#include <vector>

#include "ui/map_role_colors.h"

namespace milvastrin {

class MapLegendWidget : public QWidget {
  Q_OBJECT

 public:
  explicit MapLegendWidget(QWidget* parent = nullptr);
  void SetEntries(std::vector<LegendEntry> entries);
  const std::vector<LegendEntry>& Entries() const { return entries_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int LineHeight() const;
  std::vector<LegendEntry> entries_;
};

}  // namespace milvastrin
