#pragma once
// "milvastrin-cli fit TABLE": one curve per series of a dose-response table.

#include <string>
#include <vector>

#include "analysis/table_fit.h"
#include "import/dose_table.h"
#include "runs/run_options.h"

namespace milvastrin {

struct NamedTableFit {
  std::string Name;
  size_t N = 0;
  TableFit Result;
};

// The series' fits, in order.
std::vector<NamedTableFit> FitSeries(const std::vector<DoseSeries>& series,
                                     const TableFitOptions& options);

// The fits as text, JSON or CSV.
std::string FitOutput(OutputFormat format, const std::vector<NamedTableFit>& fits, bool withBottom,
                      bool header);

// Reads options.FitTableFile and prints its fits. Throws DoseTableError.
void RunFitCommand(const RunOptions& options, std::string& output);

}  // namespace milvastrin
