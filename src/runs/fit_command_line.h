#pragma once
// "milvastrin-cli fit TABLE [options]": the options of a dose-response table fit.

#include <string>
#include <vector>

#include "runs/run_options.h"

namespace milvastrin {

// args after "fit". Throws UsageError.
RunOptions ParseFitCommand(const std::vector<std::string>& args);

// "milvastrin-cli fit --help".
std::string FitCommandUsage();

// "bottom=0", "top=100,slope=1" (--fix): each named parameter held at its
// value, an EC50 or slope above 0. Throws UsageError naming the option.
void ParseHeldParameters(const std::string& option, const std::string& text,
                         CurveParameterValues& held);

// "slope" (--shared). Throws UsageError.
void ParseSharedParameter(const std::string& option, const std::string& text, bool& sharedSlope);

// --shared without --compare makes no sense. command leads the message ("fit: ").
void CheckComparisonOptions(const RunOptions& options, const std::string& command);

}  // namespace milvastrin
