// The growth numbers of a run with a time-zero plate on the results page (a
// second line under each compound) and the Graphs page's choice of graph.

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTabWidget>
#include <algorithm>

#include "qtcanvas/growth_graph_image.h"
#include "ui/growth_results_lines.h"
#include "ui/main_form.h"

namespace milvastrin {
namespace {

// kind is clamped to 0..2, so -1 (no selection) gives the inhibition text and any index above 2
// gives the GR text.
QString GraphAxisText(int kind) {
  static const char* const kOrdinates[] = {"Percents of inhibition are", "Percentage growth is",
                                           "GR values are"};
  return QString::fromLatin1(kOrdinates[std::clamp(kind, 0, 2)]) +
         QStringLiteral(" on the ordinate axis and drug concentrations are on the abscissa axis ");
}

}  // namespace

// A growth label shows only when growth_ has a value for that row and the row's group box is
// visible within the results page.
void TMainForm::ShowGrowthResults(const CalcSettings& settings) {
  int extra = 0;
  for (int i = 0; i < kPlateRows; ++i) {
    QLabel* label = GrowthLabels[i];
    const auto slot = static_cast<size_t>(i);
    const bool shown =
        slot < growth_.size() && growth_[slot] && GroupBoxes[i]->isVisibleTo(ResultsSheet);
    label->setVisible(shown);
    if (!shown) continue;
    label->setText(QString::fromStdString(GrowthResultsText(*growth_[slot], settings.Units)));
    // extra becomes the tallest shown label's wrapped height plus 4 pixels. It stays 0 when no
    // label shows, and then GrowResultBoxes shrinks the boxes back.
    extra = std::max(extra, label->heightForWidth(label->width()) + 4);
  }
  GrowResultBoxes(extra);
  // Every label, hidden ones included, gets the common height so all boxes stay alike.
  for (QLabel* label : GrowthLabels) label->resize(label->width(), std::max(extra - 4, 0));

  const bool anyGrowth =
      std::any_of(growth_.begin(), growth_.end(), [](const auto& g) { return g.has_value(); });
  GraphKindComboBox->setVisible(anyGrowth);
  // With no growth data the combo box is hidden and reset to index 0 under a signal blocker, so
  // GraphKindComboBoxChange does not redraw during the reset.
  if (!anyGrowth) {
    const QSignalBlocker silent(GraphKindComboBox);
    GraphKindComboBox->setCurrentIndex(0);
  }
  Label18->setText(GraphAxisText(GraphKindComboBox->currentIndex()));
  Label18->adjustSize();
}

void TMainForm::GrowResultBoxes(int extra) {
  // Only the difference from the stored extra is applied, so a repeated call with the same value
  // does nothing and a smaller value shrinks the boxes. For example, going from 0 to 30 gives a
  // change of 30: every box grows 30, the lower half also moves down 30, and the labels below, the
  // tab widget and the window all move or grow by 60.
  const int change = extra - growthExtra_;
  if (change == 0) return;
  growthExtra_ = extra;
  // Each box grows by the lines; the lower row and what is under it move down.
  for (int i = 0; i < kPlateRows; ++i) {
    QGroupBox* box = GroupBoxes[i];
    // The second half of the boxes forms the lower row on the results page, so only those boxes
    // move down.
    const bool lower = i >= kPlateRows / 2;
    box->setGeometry(box->x(), box->y() + (lower ? change : 0), box->width(),
                     box->height() + change);
    // The inner area found by its "Client" name suffix has to grow with its box, or the new lines
    // would be clipped.
    if (QWidget* client = box->findChild<QWidget*>(box->objectName() + QStringLiteral("Client"),
                                                   Qt::FindDirectChildrenOnly))
      client->resize(client->width(), client->height() + change);
  }
  for (QLabel* label : {CC1Label, CC2Label, CC3Label, CMLabel, CalcMethodLabel})
    label->move(label->x(), label->y() + 2 * change);
  MainPageControl->resize(MainPageControl->width(), MainPageControl->height() + 2 * change);
  // The window has a fixed size, so it must be enlarged explicitly to hold the taller pages.
  setFixedSize(width(), height() + 2 * change);
}

void TMainForm::GraphKindComboBoxChange() {
  // Without a finished run there is nothing to redraw. With one, the axis text and graphs are
  // rebuilt from the stored run and the current settings.
  if (!lastRun_) return;
  Label18->setText(GraphAxisText(GraphKindComboBox->currentIndex()));
  Label18->adjustSize();
  DrawGraphs(*lastRun_, state_.settings);
}

std::optional<QImage> TMainForm::GrowthGraphImage(int i, const CalcSettings& settings,
                                                  Rgb background) const {
  const auto slot = static_cast<size_t>(i);
  // The combo box may not exist yet when this is called, and then the kind is taken as 0, the
  // inhibition graph.
  const int kind = GraphKindComboBox ? GraphKindComboBox->currentIndex() : 0;
  // std::nullopt tells DrawGraphs to draw the ordinary inhibition graph. Kind 1 gives percentage
  // growth and any higher kind gives GR values.
  if (kind <= 0 || slot >= growth_.size() || !growth_[slot]) return std::nullopt;
  return RenderGrowthGraphImage(
      state_.results[slot], *growth_[slot],
      kind == 1 ? GrowthGraphKind::PercentGrowth : GrowthGraphKind::GRValues, settings.XScale,
      background);
}

}  // namespace milvastrin
