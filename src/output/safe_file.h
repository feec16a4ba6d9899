#pragma once
// Writing an output file so that a failure never costs the file that was
// there and never leaves a truncated file behind: the bytes go to a new,
// uniquely named file beside the target, which replaces the target only when
// every write, the flush to disk and the close succeeded.

#include <string>
#include <string_view>

namespace milvastrin {

// path must name a regular file, a symbolic link to one (the file it points
// to is replaced, the link stays) or nothing yet. A directory, a device, a
// FIFO, a socket or a link to nothing is refused without being opened. A new
// file gets the mode the umask allows; a replaced file keeps its mode.
// Throws std::runtime_error "Cannot write the <what> to <path>: <reason>";
// the target and its folder are then as they were.
void WriteFileSafely(const std::string& path, const std::string& what, std::string_view bytes);

}  // namespace milvastrin
