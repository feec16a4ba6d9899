/*
 * Fits result texts into fixed widths using Qt font metrics. Labels pick a shorter writing or
 * shrink their font; titles leave trimming to FitNamedTitle through a width callback.
 */
#include "ui/fitted_labels.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QVariant>
#include <algorithm>
#include <span>

#include "analysis/result_texts.h"
#include "import/text_helpers.h"
#include "output/title_fit.h"

namespace milvastrin {

void SetLabel(QLabel* label, const std::string& text) {
  label->setText(QString::fromStdString(text));
  label->adjustSize();
}

void SetFittingLabel(QLabel* label, int room, const std::vector<std::string>& texts) {
  static const char* const kOwnFont = "milvastrinOwnFont";
  // The label's first font is stored once as a property, so each call starts from it and not from
  // a font an earlier call shrank.
  if (!label->property(kOwnFont).isValid()) label->setProperty(kOwnFont, label->font());
  QFont font = label->property(kOwnFont).value<QFont>();
  // Returns the overflow in pixels: a positive value means the text is that much too wide.
  const auto width = [&room](const QFont& f, const std::string& text) {
    return QFontMetrics(f).horizontalAdvance(QString::fromStdString(text)) - room;
  };
  const auto fits = std::find_if(texts.begin(), texts.end(),
                                 [&](const std::string& text) { return width(font, text) <= 0; });
  const std::string& text = fits != texts.end() ? *fits : texts.back();
  constexpr int kSmallestPixels = 8;
  // Shrinks one pixel at a time while the text overflows and stops at 8 pixels, where the text may
  // still overflow.
  for (int pixels = QFontInfo(font).pixelSize(); width(font, text) > 0 && pixels > kSmallestPixels;)
    font.setPixelSize(--pixels);
  label->setFont(font);
  SetLabel(label, text);
}

QString FittedTitle(const QFont& font, int room, const std::string& title,
                    const std::string& name) {
  const QFontMetrics metrics(font);
  const TextWidthMeasure measure = [&metrics](const std::string& text) {
    return metrics.horizontalAdvance(QString::fromStdString(text));
  };
  const std::string results = ResultsAfterName(title, name);
  // The results are the title's tail, so removing their length from the end leaves the named part.
  const std::string named = title.substr(0, title.size() - results.size());
  return QString::fromStdString(FitNamedTitle(named, std::span(&results, 1), room, measure));
}

}  // namespace milvastrin
