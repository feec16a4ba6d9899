#include "python/fit_binding.h"

#include <pybind11/stl.h>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "runs/fit_run.h"

namespace milvastrin {

namespace py = pybind11;

void RegisterFitBinding(py::module_& m) {
  m.def(
      "fit_json",
      [](const std::vector<double>& doses, const std::vector<double>& responses,
         const std::string& model, std::optional<double> level) {
        if (doses.size() != responses.size())
          throw std::invalid_argument("fit: as many doses as responses are needed");
        for (const double d : doses)
          if (!(d >= 0) || !std::isfinite(d))
            throw std::invalid_argument("fit: doses must be finite numbers >= 0");
        for (const double r : responses)
          if (!std::isfinite(r)) throw std::invalid_argument("fit: responses must be finite");
        if (model != "hill3" && model != "hill4")
          throw std::invalid_argument("fit: model is \"hill3\" or \"hill4\"");
        if (level && !std::isfinite(*level))
          throw std::invalid_argument("fit: level must be a finite number");
        const bool withBottom = model == "hill4";
        std::vector<NamedTableFit> fits;
        {
          py::gil_scoped_release unlocked;
          fits = FitSeries({{"", doses, responses}}, {withBottom, level});
        }
        // The tool's text for a series it cannot fit.
        if (fits.front().Fault) throw std::invalid_argument("fit: " + *fits.front().Fault);
        return FitOutput(OutputFormat::Json, fits, withBottom, true);
      },
      py::arg("doses"), py::arg("responses"), py::arg("model"), py::arg("level"));
}

}  // namespace milvastrin
