#pragma once
// "Copy results" on the results page: every shown compound as a
// tab-separated table on the clipboard, so that it pastes into a
// spreadsheet cell by cell. Nothing is written to disk.

#include <QString>
#include <functional>
#include <span>

#include "analysis/calculation_run.h"
#include "analysis/growth_metrics.h"

class QAction;
class QWidget;

namespace milvastrin {

// A header line with the columns of the command-line tool's CSV, the dose
// groups (dose, mean, SD and inhibition of each, as many as the compound with
// the most doses has) and the run's bootstrap seed, then one line per
// compound of a completed run. runMessages are all
// of the run's messages. With growth numbers (one per slot), the tool's
// columns of a run with a time-zero plate go before the seed.
QString ResultsClipboardText(const AssayState& state, const RunOutput& output,
                             std::span<const ReportedMessage> runMessages,
                             std::span<const std::optional<GrowthMetrics>> growth = {});

// Adds "Copy results" (Ctrl+C) to the page and its context menu; it puts
// text() on the clipboard unless that is empty.
QAction* AddCopyResultsAction(QWidget* page, std::function<QString()> text);

}  // namespace milvastrin
