// The classic ryegrass root-length data (examples/ryegrass.csv) against the
// published four-parameter log-logistic estimates: root length falls from
// d = 7.79296 cm to c = 0.48141 cm with slope b = 2.98222 around ED50
// e = 3.05795 mM, residual standard error 0.5196 on 20 degrees of freedom.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "import/dose_table.h"
#include "runs/fit_run.h"

namespace milvastrin {
namespace {

TEST(RyegrassFit, ReproducesThePublishedEstimates) {
  std::ifstream file(std::string(MILVASTRIN_SOURCE_DIR) + "/examples/ryegrass.csv");
  ASSERT_TRUE(file) << "examples/ryegrass.csv";
  std::stringstream text;
  text << file.rdbuf();
  DoseTableColumns columns;
  columns.Dose = "conc";
  columns.Response = "rootl";
  const std::vector<DoseSeries> series = ReadDoseTable(text.str(), columns);
  ASSERT_EQ(series.size(), 1u);
  ASSERT_EQ(series[0].Doses.size(), 24u);
  const std::vector<NamedTableFit> fits = FitSeries(series, {});
  ASSERT_EQ(fits.size(), 1u);
  const DoseCurveFit& fit = fits[0].Result.Fit;
  ASSERT_TRUE(fit.Ok);
  // Our b0 is the response at no drug (their d), b1 at an infinite dose (c).
  struct Figure {
    const char* name;
    double ours, published;
  };
  const Figure figures[] = {
      {"b (slope)", fit.Curve.Slope, 2.98222},        {"c (lower limit)", fit.Curve.Top, 0.48141},
      {"d (upper limit)", fit.Curve.Bottom, 7.79296}, {"e (ED50)", fit.Curve.EC50, 3.05795},
      {"residual standard error", fit.Sigma, 0.5196},
  };
  for (const Figure& f : figures) {
    SCOPED_TRACE(f.name);
    EXPECT_NEAR(f.ours, f.published, 1e-4 * f.published);
  }
  EXPECT_EQ(fit.Df, 20);
}

}  // namespace
}  // namespace milvastrin
