#include "output/report_paper.h"

#include <gtest/gtest.h>

#include <optional>

namespace milvastrin {
namespace {

// Paper sizes in points, scales computed by hand to 6 digits (ISO 216 and US Letter); the drawing
// spans 4550 x 6140 of 600-dpi units with 200 and 220 left and top.
TEST(ReportScaleForPaper, FitsOrScalesWithItsMarginsKept) {
  struct Case {
    const char* paper;
    double width, height;
    std::optional<double> scale;
  };
  const Case cases[] = {
      {"A4", 595.276, 841.890, std::nullopt},
      {"Letter", 612, 792, std::nullopt},
      {"exactly the drawing", 4550 * 0.12, 6140 * 0.12, std::nullopt},
      // 148 mm = 3496.06 dots against 4750; 210 mm = 4960.63 against 6360.
      {"A5", 419.528, 595.276, 0.736014},
      {"A4 landscape", 841.890, 595.276, 0.779974},
      {"a dot too narrow", 4549 * 0.12, 7000 * 0.12, 4549.0 / 4750},
      {"a dot too short", 5000 * 0.12, 6139 * 0.12, 6139.0 / 6360},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paper);
    const std::optional<double> scale = ReportScaleForPaper(c.width, c.height);
    ASSERT_EQ(scale.has_value(), c.scale.has_value());
    if (c.scale) {
      EXPECT_NEAR(*scale, *c.scale, 1e-5);
    }
  }
}

}  // namespace
}  // namespace milvastrin
