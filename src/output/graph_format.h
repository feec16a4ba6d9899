#pragma once
// The file formats of a compound's graph, by the names users give them.

#include <optional>
#include <string_view>

namespace milvastrin {

enum class GraphFormat { Png, Svg, Pdf };

// "png", "svg", "pdf": the file extension too.
const char* GraphFormatName(GraphFormat format);

// The format of a name as GraphFormatName gives it; nullopt for any other.
std::optional<GraphFormat> ParseGraphFormat(std::string_view name);

}  // namespace milvastrin
