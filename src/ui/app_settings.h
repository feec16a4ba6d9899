#pragma once
// Fixed settings of the window program: its title and the About box links.

namespace milvastrin {

inline constexpr const char* kProgramTitle = "Milvastrin";
inline constexpr const char* kWebPageUrl = "https://milvastrin.example.org/";
inline constexpr const char* kSecondWebPageUrl = "https://milvastrin.example.org/assays/";
inline constexpr const char* kMailAddress = "milvastrin@example.org";

}  // namespace milvastrin
