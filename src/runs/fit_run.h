#pragma once
// "milvastrin-cli fit TABLE": one curve per series of a dose-response table.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/curve_comparison.h"
#include "analysis/table_fit.h"
#include "import/dose_table.h"
#include "runs/run_options.h"
#include "runs/series_comparison.h"

namespace milvastrin {

struct NamedTableFit {
  std::string Name;
  size_t N = 0;
  TableFit Result;
  // Why the series has no fit ("the responses do not change with the dose");
  // set exactly when Result.Fit.Ok is false.
  std::optional<std::string> Fault;
};

// Why a series cannot be fitted, found before any fit: no points, fewer than
// two different positive doses, responses too large to square, or responses
// whose means do not change with the dose (any EC50 would be arbitrary).
std::optional<std::string> SeriesFault(std::span<const double> doses,
                                       std::span<const double> responses);

// The series' fits, in order; a series with a fault is not fitted.
std::vector<NamedTableFit> FitSeries(const std::vector<DoseSeries>& series,
                                     const TableFitOptions& options);

// The fits (and comparisons, when asked for) as text, JSON or CSV.
std::string FitOutput(OutputFormat format, const std::vector<NamedTableFit>& fits, bool withBottom,
                      bool header,
                      const std::optional<std::vector<NamedComparison>>& comparisons = std::nullopt,
                      bool sharedSlope = false);

// The line of standard error for a series without a fit, naming the table and
// the series ("t.csv: series \"X\": ...").
std::string SeriesFaultLine(const std::string& table, const NamedTableFit& fit);

struct FitCommandOutcome {
  std::string Output;  // in the options' format
  // A line for each series that could not be fitted (the output gives the others).
  std::vector<std::string> Faults;
  size_t Series = 0;
};

// Reads options.FitTableFile and fits its series. Throws DoseTableError (also
// for a file that cannot be read).
FitCommandOutcome RunFitCommand(const RunOptions& options);

}  // namespace milvastrin
