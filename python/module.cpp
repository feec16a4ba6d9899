// _milvastrin: the compiled part of the Python package milvastrin. It takes
// the command-line tool's arguments and hands back the tool's JSON and CSV
// texts; the package turns them into Python objects.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "import/saved_results.h"
#include "model/assay_model.h"
#include "model/machine_number.h"
#include "python/fit_binding.h"
#include "python/painting.h"
#include "python/plate_runs.h"
#include "python/plate_state.h"
#include "python/table_binding.h"

namespace py = pybind11;
using namespace milvastrin;

namespace {

// The tool's one-line texts for bad usage and unusable files.
template <class Function>
auto Checked(Function function) {
  // Only the tool's three error types are turned into ValueError, keeping their one-line text. Any
  // other exception passes through to pybind11's own translation.
  try {
    return function();
  } catch (const UsageError& e) {
    throw py::value_error(e.what());
  } catch (const InputError& e) {
    throw py::value_error(e.what());
  } catch (const ResultsError& e) {
    throw py::value_error(e.what());
  }
}

py::list AbsorbanceRows(const Plate& plate) {
  py::list rows;
  for (int r = 1; r <= plate.Rows; ++r) {
    py::list row;
    for (int c = 1; c <= plate.Columns; ++c) row.append(DecimalDouble(plate.At(r, c).Absorbance));
    rows.append(row);
  }
  return rows;
}

// A file name as Python names files: bytes that are not UTF-8 become
// surrogate escapes, which os.fsencode turns back into the same bytes.
py::str FileName(const std::string& name) {
  // This uses the filesystem encoding with surrogateescape. It returns null with a Python error
  // already set on failure, and error_already_set raises that error.
  PyObject* text =
      PyUnicode_DecodeFSDefaultAndSize(name.data(), static_cast<Py_ssize_t>(name.size()));
  if (text == nullptr) throw py::error_already_set();
  // reinterpret_steal takes over the new reference without adding one, so the string is released
  // exactly once.
  return py::reinterpret_steal<py::str>(text);
}

py::object Optional(const std::optional<std::string>& text) {
  return text ? py::object(py::str(*text)) : py::object(py::none());
}

}  // namespace

PYBIND11_MODULE(_milvastrin, m) {
  m.doc() = "Milvastrin's calculation engine, driven by the command-line tool's arguments.";
  m.attr("__version__") = kVersionText;

  // No constructor or attribute is bound, so Python gets Options only from parse or
  // parse_file_options and passes them back unchanged.
  py::class_<RunOptions>(m, "Options");
  m.def(
      "parse",
      [](const std::vector<std::string>& args) {
        return Checked([&] { return ParseToolArguments(args); });
      },
      py::arg("args"));
  m.def(
      "parse_file_options",
      [](const std::vector<std::string>& args) {
        return Checked([&] { return ParseFileArguments(args); });
      },
      py::arg("args"));

  py::class_<LoadedPlate>(m, "LoadedPlate")
      .def_property_readonly("path",
                             [](const LoadedPlate& p) { return FileName(p.plate.LoadedFileName); })
      .def_property_readonly("kind", [](const LoadedPlate& p) { return ImportKindName(p.kind); })
      .def_property_readonly("absorbance",
                             [](const LoadedPlate& p) { return AbsorbanceRows(p.plate); })
      .def_property_readonly("test_name",
                             [](const LoadedPlate& p) { return Optional(p.import.TestName); })
      .def_property_readonly("wavelength",
                             [](const LoadedPlate& p) { return Optional(p.import.WaveLength); })
      .def_property_readonly("comments",
                             [](const LoadedPlate& p) { return Optional(p.import.Comments); })
      .def_property_readonly("time", [](const LoadedPlate& p) { return p.modificationTime; })
      .def(py::pickle([](const LoadedPlate& p) { return PlateStateTexts(p); },
                      [](const std::vector<std::string>& texts) {
                        try {
                          return PlateFromStateTexts(texts);
                        } catch (const std::invalid_argument& e) {
                          throw py::value_error(e.what());
                        }
                      }));

  m.def(
      "read_plate",
      [](const RunOptions& options) {
        // The GIL stays released while Checked runs, and it is taken back as the scope unwinds,
        // before pybind11 converts either the result or an exception.
        py::gil_scoped_release unlocked;
        return Checked([&] { return ReadPlate(options); });
      },
      py::arg("options"));

  py::class_<FileRun>(m, "FileRun")
      .def_property_readonly(
          "completed",
          [](const FileRun& r) { return r.Outcome.Run.has_value() && r.Outcome.Run->Completed(); })
      .def_property_readonly("input_error",
                             [](const FileRun& r) { return Optional(r.Outcome.InputError); })
      .def_property_readonly("run_error",
                             [](const FileRun& r) {
                               return r.Outcome.Run ? Optional(r.Outcome.Run->Error)
                                                    : py::object(py::none());
                             })
      .def_property_readonly("plate",
                             [](const FileRun& r) {
                               return r.Outcome.Run ? py::cast(r.Outcome.Run->Source)
                                                    : py::object(py::none());
                             })
      // (well, absorbance, discarded, outlier, set by hand) of the plate the run used.
      .def_property_readonly(
          "wells",
          [](const FileRun& r) {
            py::list wells;
            // A run with no outcome, for example one that failed on its input, gives an empty
            // list.
            if (!r.Outcome.Run) return wells;
            const Plate& plate = r.Outcome.Run->State.plate;
            for (int row = 1; row <= plate.Rows; ++row)
              for (int column = 1; column <= plate.Columns; ++column) {
                const Well& well = plate.At(row, column);
                wells.append(py::make_tuple(WellName({row, column}), DecimalDouble(well.Absorbance),
                                            well.Discarded, well.Outlier, well.ChangedManually));
              }
            return wells;
          })
      .def("json", &ResultJson)
      .def("csv", &ResultCsv)
      .def(
          "write_files",
          [](const FileRun& r, const std::vector<std::string>& args) {
            // The UsageError handler comes first, so a UsageError is raised as ValueError even if
            // it is also a runtime_error. Any other runtime_error becomes OSError.
            try {
              WriteResultFiles(r, args);
            } catch (const UsageError& e) {
              throw py::value_error(e.what());
            } catch (const std::runtime_error& e) {
              // Setting the Python error and then throwing error_already_set makes Python see an
              // OSError whose text is the C++ message.
              PyErr_SetString(PyExc_OSError, e.what());
              throw py::error_already_set();
            }
          },
          py::arg("args"));

  m.def(
      "run_plate",
      [](const RunOptions& options, const LoadedPlate& plate) {
        py::gil_scoped_release unlocked;
        return Checked([&] { return RunLoadedPlate(options, plate); });
      },
      py::arg("options"), py::arg("plate"));
  m.def(
      "run_file",
      [](const RunOptions& options) {
        py::gil_scoped_release unlocked;
        // This call is not wrapped in Checked, so any exception it throws reaches Python through
        // pybind11's default translation.
        return RunOneFile(options);
      },
      py::arg("options"));
  m.def(
      "plate_from_rows",
      [](const RunOptions& options, const std::string& name,
         const std::vector<std::vector<std::string>>& rows) {
        return Checked([&] { return PlateFromRows(options, name, rows); });
      },
      py::arg("options"), py::arg("name"), py::arg("rows"));
  m.def(
      "read_results_file",
      [](const std::string& path) {
        // Bytes: the text is decoded by the caller, as the tool reads it.
        return py::bytes(Checked([&] { return ReadResultsFileText(path); }));
      },
      py::arg("path"));
  m.def(
      "pooled_json_of_saved",
      [](const std::vector<std::pair<std::string, std::string>>& saved, bool includeExtrapolated) {
        // Each pair of saved texts is pooled into one JSON text, and the tool's file and usage
        // errors become ValueError.
        return Checked([&] { return PooledJsonOfSaved(saved, includeExtrapolated); });
      },
      py::arg("saved"), py::arg("include_extrapolated"));
  m.def(
      "pooled_json",
      [](const std::vector<const FileRun*>& runs, bool includeExtrapolated) {
        // The runs are FileRun objects owned by Python. The GIL is kept here, and no tool error is
        // mapped.
        return PooledJson(runs, includeExtrapolated);
      },
      py::arg("runs"), py::arg("include_extrapolated"));
  // Both bindings add their functions to this same module.
  RegisterTableBinding(m);
  RegisterFitBinding(m);
}
