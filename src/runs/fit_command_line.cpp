#include "runs/fit_command_line.h"

#include <cmath>

#include "import/text_helpers.h"

namespace milvastrin {

namespace {

[[noreturn]] void Fail(const std::string& what) { throw UsageError("fit: " + what); }

// "dose=conc,response=rootl,name=herbicide": any of the three, in any order.
void ParseColumns(const std::string& text, DoseTableColumns& columns) {
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(',', start), text.size());
    const std::string item = text.substr(start, end - start);
    const size_t equals = item.find('=');
    if (equals == std::string::npos || equals + 1 == item.size())
      Fail("--columns: \"" + item + "\" is not ROLE=COLUMN");
    const std::string role = item.substr(0, equals);
    const std::string column = item.substr(equals + 1);
    if (role == "dose")
      columns.Dose = column;
    else if (role == "response")
      columns.Response = column;
    else if (role == "name")
      columns.Name = column;
    else
      Fail("--columns: unknown role \"" + role + "\" (dose, response or name)");
    start = end + 1;
  }
}

}  // namespace

RunOptions ParseFitCommand(const std::vector<std::string>& args) {
  RunOptions options;
  options.Command = RunCommand::Fit;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const auto value = [&]() -> const std::string& {
      if (i + 1 == args.size()) Fail(arg + ": needs a value");
      return args[++i];
    };
    if (arg == "--help" || arg == "-h") {
      options.Help = true;
    } else if (arg == "--columns") {
      ParseColumns(value(), options.FitColumns);
    } else if (arg == "--level") {
      const std::string& text = value();
      const std::optional<Extended> level = ParseNumber(text);
      if (!level || !std::isfinite(static_cast<double>(*level)))
        Fail("--level: \"" + text + "\" is not a number");
      options.FitLevel = static_cast<double>(*level);
    } else if (arg == "--model") {
      const std::string& text = value();
      if (text != "hill3" && text != "hill4") Fail("--model: hill3 or hill4");
      options.FitWithBottom = text == "hill4";
    } else if (arg == "--format") {
      const std::string& text = value();
      if (text == "text")
        options.Format = OutputFormat::Text;
      else if (text == "json")
        options.Format = OutputFormat::Json;
      else if (text == "csv")
        options.Format = OutputFormat::Csv;
      else
        Fail("--format: text, json or csv");
    } else if (arg == "--no-header") {
      options.NoHeader = true;
    } else if (arg.size() >= 2 && arg[0] == '-') {
      Fail("unknown option \"" + arg + "\"");
    } else if (!options.FitTableFile.empty()) {
      Fail("one table at a time");
    } else {
      options.FitTableFile = arg;
    }
  }
  if (!options.Help && options.FitTableFile.empty()) Fail("no table given (dose,response[,name])");
  return options;
}

}  // namespace milvastrin
