/*
 * Gives Python two functions, fit_json and compare_json. Each checks the series and options passed
 * from Python, turns them into the fit options of the command-line tool, runs the fit (and, for
 * compare_json, the comparison) with the GIL released, and returns the tool's JSON text. Fix
 * values go to the tool's own parser as "name=value" text, so the same parameter names and checks
 * apply as on the command line. Every refusal is a std::invalid_argument, which pybind11 raises in
 * Python as ValueError.
 */
#include "python/fit_binding.h"

#include <pybind11/stl.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "runs/fit_command_line.h"
#include "runs/fit_run.h"

namespace milvastrin {

namespace py = pybind11;

namespace {

// Empty vectors pass this check. The message starts with the caller's label, so compare_json
// reports which series failed, for example "compare: a: responses must be finite".
void CheckSeries(const std::vector<double>& doses, const std::vector<double>& responses,
                 const std::string& what) {
  if (doses.size() != responses.size())
    throw std::invalid_argument(what + ": as many doses as responses are needed");
  // !(d >= 0) is true for NaN as well as for negative doses, and isfinite then rules out +inf.
  for (const double d : doses)
    if (!(d >= 0) || !std::isfinite(d))
      throw std::invalid_argument(what + ": doses must be finite numbers >= 0");
  for (const double r : responses)
    if (!std::isfinite(r)) throw std::invalid_argument(what + ": responses must be finite");
}

// The module's model and fix={"top": 100, ...} as the tool's --model and --fix.
TableFitOptions FitOptions(const std::string& what, const std::string& model,
                           std::optional<double> level, const std::map<std::string, double>& fix) {
  if (model != "hill3" && model != "hill4")
    throw std::invalid_argument(what + ": model is \"hill3\" or \"hill4\"");
  if (level && !std::isfinite(*level))
    throw std::invalid_argument(what + ": level must be a finite number");
  // WithBottom is set only for "hill4". The level is kept as given, and Held is filled from fix
  // below.
  TableFitOptions options{model == "hill4", level, {}};
  for (const auto& [name, value] : fix) {
    if (!std::isfinite(value))
      throw std::invalid_argument(what + ": fix: " + name + " must be a finite number");
    try {
      // Seventeen digits give the double back exactly.
      char text[40];
      // With %.17g, 0.1 becomes "0.10000000000000001", which parses back to the same double, so
      // the held value is exactly the one Python passed.
      std::snprintf(text, sizeof text, "%.17g", value);
      // Each name is checked and stored by the tool's parser, and its UsageError text becomes the
      // ValueError message unchanged.
      ParseHeldParameters(what + ": fix", name + "=" + text, options.Held);
    } catch (const UsageError& error) {
      throw std::invalid_argument(error.what());
    }
  }
  return options;
}

}  // namespace

void RegisterFitBinding(py::module_& m) {
  m.def(
      "fit_json",
      [](const std::vector<double>& doses, const std::vector<double>& responses,
         const std::string& model, std::optional<double> level,
         const std::map<std::string, double>& fix) {
        CheckSeries(doses, responses, "fit");
        const TableFitOptions options = FitOptions("fit", model, level, fix);
        std::vector<NamedTableFit> fits;
        {
          // The GIL is released only after every Python argument has been converted to C++ values,
          // and nothing inside the block touches a Python object. Other Python threads can run
          // during the fit.
          py::gil_scoped_release unlocked;
          fits = FitSeries({{"", doses, responses}}, options);
        }
        // The tool's text for a series it cannot fit.
        if (fits.front().Fault) throw std::invalid_argument("fit: " + *fits.front().Fault);
        return FitOutput(OutputFormat::Json, fits, options.WithBottom, true);
      },
      py::arg("doses"), py::arg("responses"), py::arg("model"), py::arg("level"),
      py::arg("fix") = std::map<std::string, double>{});
  m.def(
      "compare_json",
      [](const std::vector<std::tuple<std::string, std::vector<double>, std::vector<double>>>&
             named,
         const std::string& model, const std::map<std::string, double>& fix,
         std::optional<std::string> compareTo, std::optional<std::string> shared) {
        std::vector<DoseSeries> series;
        for (const auto& [name, doses, responses] : named) {
          CheckSeries(doses, responses, "compare: " + name);
          series.push_back({name, doses, responses});
        }
        // compare_json takes no level, so it passes nullopt where fit_json passes its level.
        const TableFitOptions options = FitOptions("compare", model, std::nullopt, fix);
        bool sharedSlope = false;
        try {
          // When shared is None, sharedSlope stays false.
          if (shared) ParseSharedParameter("compare: shared", *shared, sharedSlope);
        } catch (const UsageError& error) {
          throw std::invalid_argument(error.what());
        }
        std::vector<NamedTableFit> fits;
        std::vector<NamedComparison> comparisons;
        {
          py::gil_scoped_release unlocked;
          fits = FitSeries(series, options);
          try {
            comparisons = CompareSeries(series, {options.WithBottom, options.Held, false},
                                        compareTo, sharedSlope);
          } catch (const DoseTableError& error) {
            throw std::invalid_argument(std::string("compare: ") + error.what());
          }
        }
        return FitOutput(OutputFormat::Json, fits, options.WithBottom, true, comparisons,
                         sharedSlope);
      },
      py::arg("series"), py::arg("model"), py::arg("fix"), py::arg("compare_to"),
      py::arg("shared"));
}

}  // namespace milvastrin
