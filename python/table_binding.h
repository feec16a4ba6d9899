#pragma once
// The module's runs of long tables: a table read plate by plate, each plate
// run as the tool runs it, handed to Python one at a time.

#include <pybind11/pybind11.h>

namespace milvastrin {

// Adds table_runs and table_runs_of_bytes to the module.
void RegisterTableBinding(pybind11::module_& module);

}  // namespace milvastrin
