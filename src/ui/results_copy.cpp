/*
 * Builds the clipboard table of a completed run and installs the action that copies it.
 * ResultsClipboardText sizes the dose columns from the visible compounds and builds one header
 * line. It then writes one tab-separated line per visible slot, with cell groups in the same order
 * as the header. AddCopyResultsAction calls the supplied callback on every trigger, so the copied
 * table is built at that moment.
 */
#include "ui/results_copy.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>

#include "analysis/plate_quality.h"
#include "analysis/result_table.h"
#include "ui/growth_results_lines.h"

namespace milvastrin {

QString ResultsClipboardText(const AssayState& state, const RunOutput& output,
                             std::span<const ReportedMessage> runMessages,
                             std::span<const std::optional<GrowthMetrics>> growth) {
  // An incomplete run gives an empty string, which the copy action leaves off the clipboard.
  if (!output.Completed) return {};
  // One set of dose columns wide enough for the compound with the most doses.
  size_t doses = 0;
  for (size_t i = 0; i < output.Rows.size() && i < state.results.size(); ++i)
    if (output.Rows[i].Visible) doses = std::max(doses, state.results[i].Doses.size());
  const int columns = doses == 0 ? kDosesPerRow : static_cast<int>(doses);
  std::vector<std::string> header = ResultTableHeader();
  const std::vector<std::string> triplets = TripletTableHeader(columns);
  header.insert(header.end(), triplets.begin(), triplets.end());
  // Growth columns are added to every line once any slot has growth numbers. A slot without them
  // still gets those cells, built from a null pointer.
  const bool withGrowth = std::any_of(growth.begin(), growth.end(),
                                      [](const auto& numbers) { return numbers.has_value(); });
  if (withGrowth) {
    const std::vector<std::string> growthHeader = GrowthCopyHeader(kDosesPerRow);
    header.insert(header.end(), growthHeader.begin(), growthHeader.end());
  }
  header.push_back("seed");
  std::string text = TabSeparatedLine(header);
  const PlateQuality quality = ComputePlateQuality(state);
  // A map's compound has one row only when all its wells lie in one.
  for (size_t i = 0; i < output.Rows.size() && i < state.results.size(); ++i) {
    if (!output.Rows[i].Visible) continue;
    std::vector<std::string> cells = ResultTableCells(
        state.plate.LoadedFileName, CompoundPlateRow(state, i).value_or(0), state.results[i],
        state.settings, quality, CompoundMessages(runMessages, output, i));
    const std::vector<std::string> values = TripletTableCells(state.results[i], columns);
    cells.insert(cells.end(), values.begin(), values.end());
    if (withGrowth) {
      const GrowthMetrics* numbers = i < growth.size() && growth[i] ? &*growth[i] : nullptr;
      const std::vector<std::string> more =
          GrowthCopyCells(state.results[i], state.settings, numbers, kDosesPerRow);
      cells.insert(cells.end(), more.begin(), more.end());
    }
    // The seed closes every line, matching the last header cell.
    cells.push_back(std::to_string(output.Seed));
    text += TabSeparatedLine(cells);
  }
  return QString::fromStdString(text);
}

QAction* AddCopyResultsAction(QWidget* page, std::function<QString()> text) {
  auto* action = new QAction(QStringLiteral("Copy results"), page);
  action->setObjectName(QStringLiteral("CopyResultsAction"));
  action->setShortcut(QKeySequence::Copy);
  // The page is hidden while another tab is current, and its shortcut with it.
  action->setShortcutContext(Qt::WindowShortcut);
  // The page is the connection's context, so the slot goes away with the page. The moved callback
  // is called anew on each trigger.
  QObject::connect(action, &QAction::triggered, page, [text = std::move(text)] {
    const QString table = text();
    if (!table.isEmpty()) QGuiApplication::clipboard()->setText(table);
  });
  page->addAction(action);
  // Right-clicking the page then shows its actions as the menu, this one among them.
  page->setContextMenuPolicy(Qt::ActionsContextMenu);
  return action;
}

}  // namespace milvastrin
