#pragma once
// What the print system says of a printer and of the job sent to it. Qt
// hands the job over without reporting the answer, so the window asks before
// and after.

#include <string>

namespace milvastrin {

// Empty when the printer exists and accepts jobs; else the reason, with the
// printer's own message where it gives one. The name may carry an instance
// after a "/".
std::string PrinterRefusal(const std::string& printer);

// The highest id among this user's jobs on the printer, 0 when there is none.
int LastJobId(const std::string& printer);

// Called right after a job was handed to the printer: empty when a job newer
// than lastJobBefore is queued or done; else why it is not.
std::string JobFailure(const std::string& printer, int lastJobBefore);

}  // namespace milvastrin
