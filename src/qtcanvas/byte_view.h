#pragma once
// Bytes Qt rendered into memory, as the core's file writer takes them.

#include <QByteArray>
#include <cstddef>
#include <string_view>

namespace milvastrin {

inline std::string_view ByteView(const QByteArray& bytes) {
  return {bytes.constData(), static_cast<size_t>(bytes.size())};
}

}  // namespace milvastrin
