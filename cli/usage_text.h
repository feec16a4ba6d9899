#pragma once
// The text of milvastrin-cli --help.

#include <string>

namespace milvastrin {

std::string UsageText();

}  // namespace milvastrin
