#pragma once
// The report PDF and the graph files of a completed run, painted by Qt. The
// tool opens this painter as a module only when they are asked for, so that a
// run without them loads no Qt; the Python module links it directly.

#include <string>

#include "model/assay_model.h"
#include "runs/plate_run.h"
#include "runs/run_options.h"

// The module's entry points, looked up by these names. The painter and its
// caller pass C++ objects, so they must come from one build: the caller
// compares MilvastrinReportPainterBuild() with its own build before painting.
extern "C" const char* MilvastrinReportPainterBuild();

// error is left empty on success, else it receives the error's text.
extern "C" void MilvastrinPaintReportFiles(const milvastrin::RunOptions& options,
                                           const milvastrin::PlateRun& run,
                                           const milvastrin::TestInfo& testInfo,
                                           const std::string& modificationTime, std::string& error);
