#pragma once
// Writing a file so that a failure never costs the file that was there: the
// bytes go to a temporary file beside the target, which replaces the target
// only when every write succeeded. A target that exists and is not a regular
// file (a device such as /dev/null) is written in place.

#include <QIODevice>
#include <functional>
#include <string>

namespace milvastrin {

// write draws into the open device. Throws std::runtime_error "Cannot write
// the <what> to <path>: <reason>" when the file cannot be opened, written or
// put in place; the target is then as it was.
void WriteFileSafely(const std::string& path, const std::string& what,
                     const std::function<void(QIODevice& device)>& write);

}  // namespace milvastrin
