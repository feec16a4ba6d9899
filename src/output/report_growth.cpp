/*
 * Builds a compound's growth-number line in two writings, the longer first, and draws the first
 * writing that fits its room. ReportGrowthTexts feeds DrawShrunkToFit. Any font size
 * DrawShrunkToFit lowers stays set on the canvas afterwards.
 */
#include "output/report_growth.h"

#include "output/growth_table.h"
#include "output/report_parts.h"

namespace milvastrin {

std::vector<std::string> ReportGrowthTexts(const GrowthMetrics& growth, const std::string& units) {
  const LevelDose* doses[] = {&growth.GI50, &growth.TGI, &growth.LC50, &growth.GR50};
  const char* names[] = {"GI50", "TGI", "LC50", "GR50"};
  std::string full, brief;
  for (size_t k = 0; k < 4; ++k) {
    std::string bare = LevelDoseText(*doses[k], "");
    // A single trailing blank is dropped, so in the brief form the "; " follows the number
    // directly, as in "GI50 1.25; TGI 8.4".
    if (!bare.empty() && bare.back() == ' ') bare.pop_back();
    full += (k == 0 ? "" : "  ") + std::string(names[k]) + ": " + LevelDoseText(*doses[k], units);
    brief += (k == 0 ? "" : "; ") + std::string(names[k]) + " " + bare;
  }
  return {full, brief + " (" + units + ")"};
}

void DrawShrunkToFit(Canvas& canvas, int x, int y, const std::vector<std::string>& texts,
                     int room) {
  constexpr int kSmallestSize = 5;
  for (const std::string& text : texts) {
    if (canvas.TextWidth(text) <= room) {
      canvas.TextOut(x, y, text);
      return;
    }
  }
  while (canvas.TextWidth(texts.back()) > room && canvas.Font().Size > kSmallestSize)
    canvas.SetFontSize(canvas.Font().Size - 1);
  canvas.TextOut(x, y, FitToWidth(canvas, texts.back(), room));
}

}  // namespace milvastrin
