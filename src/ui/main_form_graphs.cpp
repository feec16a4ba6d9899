// The dose-response graphs of the graphs page.

#include <QLabel>
#include <QPixmap>

#include "qtcanvas/report_export.h"
#include "ui/main_form.h"

namespace milvastrin {

// For each visible row, the image comes from GrowthGraphImage when it returns one, which needs a
// growth graph kind chosen and growth data for that row. Otherwise it is the inhibition graph
// drawn from that row's entry in state_.results.
void TMainForm::DrawGraphs(const RunOutput& output, const CalcSettings& settings) {
  // The palette's button face colour becomes the image background, so the rendered graphs match
  // the window around them.
  const QColor face = palette().color(QPalette::Button);
  const Rgb background{static_cast<uint8_t>(face.red()), static_cast<uint8_t>(face.green()),
                       static_cast<uint8_t>(face.blue())};
  for (int i = 0; i < kPlateRows; ++i) {
    if (!output.Rows[i].Visible) continue;
    const std::optional<QImage> growth = GrowthGraphImage(i, settings, background);
    const QImage image = growth
                             ? *growth
                             : RenderGraphImage(state_.results[i], settings.XScale, settings.YScale,
                                                background, settings.ShowIndividualValues);
    GraphImages[i]->setPixmap(QPixmap::fromImage(image));
  }
}

}  // namespace milvastrin
