#include "ui/assessment_colors.h"

#include <cfenv>
#include <cmath>

namespace milvastrin {

int AssessmentLevel(Extended value, Extended cellsMean, Extended mediumMean) {
  // The order of the tests matters: above the cells it is full colour even
  // when the controls are inverted.
  if (value > cellsMean) return 255;
  if (value < mediumMean) return 0;
  if (cellsMean - mediumMean <= 0) return 0;
  const Extended scaled = (value - mediumMean) * 255 / (cellsMean - mediumMean);
  const int previous = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const Extended level = std::nearbyint(scaled);
  std::fesetround(previous);
  return static_cast<int>(level);
}

QColor AssessmentBackground(int level, AssessmentColor color) {
  const int b = 255 - level;
  return color == AssessmentColor::Yellow ? QColor(255, 255, b) : QColor(255, b, 255);
}

}  // namespace milvastrin
