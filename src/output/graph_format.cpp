#include "output/graph_format.h"

namespace milvastrin {

const char* GraphFormatName(GraphFormat format) {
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

std::optional<GraphFormat> ParseGraphFormat(std::string_view name) {
  for (const GraphFormat format : {GraphFormat::Png, GraphFormat::Svg, GraphFormat::Pdf})
    if (name == GraphFormatName(format)) return format;
  return std::nullopt;
}

}  // namespace milvastrin
