#pragma once
// The results and graphs pages of a run on a plate map: one box and one graph
// per compound, as many as the map has, four to a line in a scrolling page.

#include <QColor>

#include "analysis/calculation_run.h"

class QWidget;

namespace milvastrin {

// The page of result boxes (title, a line per dose, IC50 and interval) of a
// completed run, width pixels wide; the boxes are named "MapGroupBox1", ...,
// their grids "MapResultGrid1", ....
QWidget* LayoutResultsPage(const AssayState& state, const RunOutput& output,
                           const CalcSettings& settings, int width);

// The page of graphs, each titled with the compound's name and results (its
// full name as tooltip); images named "MapGraphImage1", ....
QWidget* LayoutGraphsPage(const AssayState& state, const RunOutput& output,
                          const CalcSettings& settings, const QColor& background, int width);

}  // namespace milvastrin
