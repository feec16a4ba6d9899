#pragma once
// milvastrin.fit: the dose-response fit of "milvastrin-cli fit" on arrays.

#include <pybind11/pybind11.h>

namespace milvastrin {

void RegisterFitBinding(pybind11::module_& m);

}  // namespace milvastrin
