#pragma once
// A compound's graph as a file: PNG pixels, or SVG and PDF vector figures
// drawn by the same DoseResponseGraph through the Qt canvas. Needs a
// QGuiApplication (the offscreen platform will do).

#include <string>

#include "model/assay_model.h"
#include "output/graph_format.h"

namespace milvastrin {

// The 180 x 126 graph on white. The vector figures measure 180 x 126 pixels
// of 96 dpi (1.875 x 1.3125 in) and scale to any size. Throws
// std::runtime_error when the file cannot be written; no partial file is left.
void WriteGraphFile(const std::string& path, GraphFormat format, const CompoundResult& result,
                    DoseScale doseScale, ResponseScale responseScale, bool showIndividualValues);

}  // namespace milvastrin
