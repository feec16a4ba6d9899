#pragma once
// The file formats of a compound's graph, by the names users give them.

namespace milvastrin {

enum class GraphFormat { Png, Svg, Pdf };

// "png", "svg", "pdf": the file extension too.
const char* GraphFormatName(GraphFormat format);

}  // namespace milvastrin
