#pragma once
// SHA-256 of a byte string (FIPS 180-4), to recognise a plate file that has
// changed since an analysis was saved.

#include <string>
#include <string_view>

namespace milvastrin {

// 64 lowercase hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);

}  // namespace milvastrin
