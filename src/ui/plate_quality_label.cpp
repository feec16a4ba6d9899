/*
 * Fills the results page's plate quality label from the assay state, in red for a poor plate and
 * otherwise in its parent's text colour.
 */
#include "ui/plate_quality_label.h"

#include <QLabel>
#include <QPalette>

#include "analysis/plate_quality.h"

namespace milvastrin {

void ShowPlateQuality(QLabel* label, const AssayState& state) {
  const PlateQuality quality = ComputePlateQuality(state);
  label->setText(QString::fromStdString(PlateQualityText(quality)));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText,
                   IsPoorPlate(quality)
                       ? QColor(Qt::red)
                       : label->parentWidget()->palette().color(QPalette::WindowText));
  label->setPalette(palette);
  // Resizes the label to fit its new text.
  label->adjustSize();
}

}  // namespace milvastrin
