#include "python/table_binding.h"

#include <pybind11/stl.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "import/long_table.h"
#include "python/plate_runs.h"
#include "runs/table_run.h"

namespace py = pybind11;

namespace milvastrin {

namespace {

// The plates of one table, each run when asked for: a large table is never
// held as results.
class TableRuns {
 public:
  TableRuns(RunOptions options, std::string table, LongTableReader reader)
      : options_(std::move(options)), table_(std::move(table)), reader_(std::move(reader)) {}

  // The next plate's run; nullopt after the last. Throws TableError.
  std::optional<FileRun> Next() {
    std::optional<TablePlate> plate = reader_.Next();
    if (!plate) return std::nullopt;
    RunOptions forPlate = OptionsForTablePlate(options_, table_, *plate);
    // The bootstrap of each plate spreads over options.Threads, as for one plate.
    PlateJobResult job =
        RunTablePlate(options_, table_, std::move(*plate), index_++, options_.Threads, true);
    FileRun run{std::move(forPlate), std::move(*job.Kept)};
    return run;
  }

 private:
  RunOptions options_;
  std::string table_;
  LongTableReader reader_;
  size_t index_ = 0;
};

template <class Function>
auto TableChecked(Function function) {
  try {
    return function();
  } catch (const TableError& e) {
    throw py::value_error(e.what());
  }
}

// The reader of bytes held in memory (a data frame written as CSV).
ByteSource FromBytes(std::string bytes) {
  auto held = std::make_shared<std::string>(std::move(bytes));
  auto at = std::make_shared<size_t>(0);
  return [held, at](char* buffer, size_t size) {
    const size_t count = std::min(size, held->size() - *at);
    std::memcpy(buffer, held->data() + *at, count);
    *at += count;
    return count;
  };
}

}  // namespace

void RegisterTableBinding(py::module_& module) {
  py::class_<TableRuns>(module, "TableRuns")
      .def("__iter__", [](TableRuns& runs) -> TableRuns& { return runs; })
      .def("__next__", [](TableRuns& runs) {
        std::optional<FileRun> run;
        {
          py::gil_scoped_release unlocked;
          run = TableChecked([&] { return runs.Next(); });
        }
        if (!run) throw py::stop_iteration();
        return std::move(*run);
      });
  module.def(
      "table_runs",
      [](const RunOptions& options) {
        const std::string& table = options.TableFiles.at(0);
        return TableChecked([&] { return TableRuns(options, table, OpenTable(options, table)); });
      },
      py::arg("options"));
  module.def(
      "table_runs_of_bytes",
      [](const RunOptions& options, py::bytes data) {
        const std::string& table = options.TableFiles.at(0);
        std::string bytes = data;
        return TableChecked([&] {
          return TableRuns(options, table,
                           LongTableReader(FromBytes(std::move(bytes)), table, options.Table));
        });
      },
      py::arg("options"), py::arg("data"));
}

}  // namespace milvastrin
