/*
 * Checks case by case that SeriesFault names why a dose–response series cannot be fitted, and that
 * FitSeries agrees with it with withBottom both on and off. Each case first compares SeriesFault's
 * text with the expected one. Then FitSeries runs on a single series named "S". A fault must
 * appear exactly when the fit is not Ok. A faulted fit must carry no EC50 interval, and
 * SeriesFaultLine must prefix the file and series name. The JSON output must say not ok and hold
 * no ec50 key.
 */
#include "runs/fit_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace milvastrin {
namespace {

TEST(FitSeries, ASeriesThatCannotBeFittedSaysWhyAndGivesNoEC50) {
  struct Case {
    const char* what;
    std::vector<double> doses, responses;
    const char* fault;  // nullptr: fitted
  };
  // A five-dose ladder that includes a zero dose, reused by the cases that must get past the dose
  // checks and fail or pass on their responses.
  const std::vector<double> doses{0, 1, 10, 100, 1000};
  // "equal means of unequal responses" has a mean of 0.4 at each of doses 1, 10 and 100, so the
  // check works on per-dose means, not on raw responses. In "equal means but for rounding",
  // (0.1+0.2+0.3)/3 may differ from 0.2 only by floating-point rounding, yet it must still count
  // as equal. The last case, a change of 1e-7 between two doses, must still fit.
  const Case cases[] = {
      {"no points", {}, {}, "no points to fit"},
      {"one point", {10}, {0.5}, "the fit needs two different positive doses"},
      {"all doses 0",
       {0, 0, 0, 0},
       {1, 0.8, 0.5, 0.1},
       "the fit needs two different positive doses"},
      {"all doses equal",
       {5, 5, 5, 5},
       {1, 0.8, 0.5, 0.1},
       "the fit needs two different positive doses"},
      {"one positive dose",
       {0, 0, 5, 5},
       {1, 1, 0.1, 0.1},
       "the fit needs two different positive doses"},
      {"a response of 1e308",
       doses,
       {1e308, 0.9, 0.5, 0.1, 0.05},
       "the responses are too large to fit"},
      {"a negative dose", {-1, 1, 10}, {1, 0.5, 0.1}, "the doses must be finite numbers >= 0"},
      {"an infinite response",
       {0, 1, 10},
       {1, INFINITY, 0.1},
       "the responses must be finite numbers"},
      {"all responses equal",
       doses,
       {0.7, 0.7, 0.7, 0.7, 0.7},
       "the responses do not change with the dose"},
      {"equal means of unequal responses",
       {1, 1, 10, 10, 100, 100},
       {0.2, 0.6, 0.3, 0.5, 0.4, 0.4},
       "the responses do not change with the dose"},
      {"equal means but for rounding",
       {1, 1, 1, 10},
       {0.1, 0.2, 0.3, 0.2},
       "the responses do not change with the dose"},
      {"a falling curve", doses, {1, 0.9, 0.5, 0.1, 0.05}, nullptr},
      {"a small change", {1, 10}, {0.7, 0.7000001}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SeriesFault is checked on its own before any fit, so a wrong message is caught even if
    // FitSeries were to agree with it.
    const std::optional<std::string> fault = SeriesFault(c.doses, c.responses);
    EXPECT_EQ(fault, c.fault ? std::optional<std::string>(c.fault) : std::nullopt);
    for (const bool withBottom : {true, false}) {
      const std::vector<NamedTableFit> fits =
          FitSeries({{"S", c.doses, c.responses}}, {withBottom, std::nullopt});
      // A faulted series still yields one entry, carrying the fault instead of being dropped.
      ASSERT_EQ(fits.size(), 1u);
      const NamedTableFit& fit = fits[0];
      // A fault exactly when there is no fit, and a fault never leaves numbers behind.
      EXPECT_EQ(fit.Fault.has_value(), !fit.Result.Fit.Ok);
      if (c.fault) {
        EXPECT_EQ(fit.Fault, std::optional<std::string>(c.fault));
        EXPECT_FALSE(fit.Result.EC50CI);
        EXPECT_EQ(SeriesFaultLine("t.csv", fit), std::string("t.csv: series \"S\": ") + c.fault);
        const std::string json = FitOutput(OutputFormat::Json, fits, withBottom, true);
        // These are exact substring searches, so the spacing in "\"ok\": false" is part of what is
        // checked.
        EXPECT_NE(json.find("\"ok\": false"), std::string::npos) << json;
        EXPECT_EQ(json.find("\"ec50\""), std::string::npos) << json;
      }
    }
  }
}

}  // namespace
}  // namespace milvastrin
