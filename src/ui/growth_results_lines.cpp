/*
 * Turns growth metrics into two wrap-safe display lines and into copy-table rows in which the
 * curve-area columns come first and the growth columns follow.
 */
#include "ui/growth_results_lines.h"

#include "output/growth_table.h"

namespace milvastrin {
namespace {

// Spaces and slashes inside a number ("> 100 ug/ml") never break; the three
// spaces between two numbers break at their last.
std::string KeptWhole(const std::string& line) {
  static const std::string kNoBreak = "\u00a0";
  std::string text;
  for (size_t i = 0; i < line.size(); ++i) {
    // Three spaces become two no-break spaces and one ordinary space, so the line can wrap only at
    // that last space. i += 2 skips the rest of the run. For example, "GI50: 5 uM   TGI" can break
    // only before "TGI".
    if (line.compare(i, 3, "   ") == 0) {
      text += kNoBreak + kNoBreak + " ";
      i += 2;
    } else if (line[i] == ' ') {
      text += kNoBreak;
    } else if (line[i] == '/') {
      // U+2060, the word joiner, forbids a break right after the slash.
      text += "/\u2060";  // "ug/ml" stays whole
    } else {
      text += line[i];
    }
  }
  return text;
}

}  // namespace

std::string GrowthResultsText(const GrowthMetrics& growth, const std::string& units) {
  return KeptWhole(GrowthLevelsLine(growth, units)) + "\n" +
         KeptWhole(GrowthRateLine(growth, units));
}

std::vector<std::string> GrowthCopyHeader(int doses) {
  std::vector<std::string> header = CurveAreaHeader();
  const std::vector<std::string> growth = GrowthHeader(doses);
  // Curve-area columns come first; the cells at 747 are joined in the same order, so each value
  // sits under its heading.
  header.insert(header.end(), growth.begin(), growth.end());
  return header;
}

std::vector<std::string> GrowthCopyCells(const CompoundResult& record, const CalcSettings& settings,
                                         const GrowthMetrics* growth, int doses) {
  std::vector<std::string> cells = CurveAreaCells(record, settings);
  const std::vector<std::string> values = GrowthCells(growth, doses);
  cells.insert(cells.end(), values.begin(), values.end());
  return cells;
}

}  // namespace milvastrin
