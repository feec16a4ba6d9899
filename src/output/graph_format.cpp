/*
 * Maps each graph format to its lowercase name; any value but Svg or Pdf yields "png".
 */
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

}  // namespace milvastrin
