#pragma once
// A compound's graph as a file: PNG pixels, or SVG and PDF vector figures
// drawn by the same DoseResponseGraph through the Qt canvas. Needs a
// QGuiApplication (the offscreen platform will do).

#include <optional>
#include <string>
#include <string_view>

#include "model/assay_model.h"

namespace milvastrin {

enum class GraphFormat { Png, Svg, Pdf };

// "png", "svg", "pdf": the file extension too. Inline, so that callers
// without Qt can name the files.
inline const char* GraphFormatName(GraphFormat format) {
  switch (format) {
    case GraphFormat::Svg:
      return "svg";
    case GraphFormat::Pdf:
      return "pdf";
    case GraphFormat::Png:
      break;
  }
  return "png";
}
std::optional<GraphFormat> ParseGraphFormat(std::string_view name);

// The 180 x 126 graph on white. The vector figures measure 180 x 126 pixels
// of 96 dpi (1.875 x 1.3125 in) and scale to any size. Throws
// std::runtime_error when the file cannot be written; no partial file is left.
void WriteGraphFile(const std::string& path, GraphFormat format, const CompoundResult& result,
                    DoseScale doseScale, ResponseScale responseScale, bool showIndividualValues);

}  // namespace milvastrin
