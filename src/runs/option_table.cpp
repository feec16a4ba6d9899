/*
 * Turns a command's option table into parsed arguments and usage text. ParseArguments first scans
 * for --help and --version, then hands each option's value to its row's Apply and collects the
 * rest as operands. UsageText lays the rows out under their section titles, either in a help
 * column or side by side. The shared rows (format, no-header, pooling, help) are built here for
 * every command's table.
 */
#include "runs/option_table.h"

#include <array>
#include <utility>

namespace milvastrin {

namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// A lone "-" is not an option, so it is kept as an operand.
bool IsOption(const std::string& arg) { return arg.size() >= 2 && arg[0] == '-'; }

// Rows are searched section by section, and the first one matching by name or alias wins; an empty
// alias never matches.
const OptionRow* FindRow(const CommandTable& table, std::string_view name) {
  for (const OptionSection& section : table.Sections)
    for (const OptionRow& row : section.Rows)
      if (row.Name == name || (!row.Alias.empty() && row.Alias == name)) return &row;
  return nullptr;
}

std::string Prefix(const CommandTable& table) {
  return table.Name.empty() ? std::string() : std::string(table.Name) + ": ";
}

// --help and --version where they stand as options, not as another option's
// value (--comments --help).
void FindHelpAndVersion(const CommandTable& table, const std::vector<std::string>& args,
                        RunOptions& options) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Anything after "--" is an operand, so a --help there is not seen.
    if (arg == "--") return;
    if (!IsOption(arg)) continue;
    if (arg == "--help" || arg == "-h") options.Help = true;
    if (arg == "--version") options.Version = true;
    const OptionRow* row = FindRow(table, arg);
    // A row that takes a value skips the next argument, so in "--comments --help" the --help is
    // read as the comment. "--format=json" does not match a row here, so nothing is skipped.
    if (row && !row->Value.empty()) ++i;
  }
}

std::string ShownName(const OptionRow& row) {
  if (!row.Shown.empty()) return std::string(row.Shown);
  return row.Value.empty() ? std::string(row.Name)
                           : std::string(row.Name) + " " + std::string(row.Value);
}

}  // namespace

ParsedArguments ParseArguments(const CommandTable& table, const std::vector<std::string>& args,
                               RunCommand command) {
  ParsedArguments parsed;
  RunOptions& options = parsed.Options;
  options.Command = command;
  FindHelpAndVersion(table, args, options);
  // Returning here leaves the other options unchecked, so an unknown option next to --help does
  // not throw.
  if (options.Help || options.Version) return parsed;
  const std::string prefix = Prefix(table);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      parsed.Operands.insert(parsed.Operands.end(),
                             args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    }
    if (!IsOption(arg)) {
      parsed.Operands.push_back(arg);
      continue;
    }
    // For "--format=csv", name is "--format" and the value is "csv". Without '=', substr takes the
    // whole argument.
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const OptionRow* row = FindRow(table, name);
    if (!row) throw UsageError(prefix + "unknown option " + Quoted(name));
    const std::string canonical(row->Name);
    // Given stores the row's Name, so the alias and the full name count as the same option. Rows
    // that are not Once may repeat, and later values pass through Apply again.
    if (row->Once && options.Given.contains(canonical))
      throw UsageError(canonical + ": is given twice");
    options.Given.insert(canonical);
    if (row->Value.empty()) {
      if (equals != std::string::npos) throw UsageError(prefix + name + ": takes no value");
      row->Apply(parsed, std::string());
    } else if (equals != std::string::npos) {
      row->Apply(parsed, arg.substr(equals + 1));
    } else if (i + 1 < args.size()) {
      row->Apply(parsed, args[++i]);
    } else {
      throw UsageError(prefix + name + ": needs a value");
    }
  }
  return parsed;
}

std::string UsageText(const CommandTable& table) {
  constexpr size_t kHelpColumn = 28;
  constexpr size_t kCompactWidth = 78;
  std::string text(table.Synopsis);
  for (const OptionSection& section : table.Sections) {
    text += std::string(section.Title) + "\n";
    if (section.Compact) {
      std::string line;
      for (const OptionRow& row : section.Rows) {
        const std::string item = ShownName(row);
        // Wraps the line once two spaces plus the item would pass 78 characters. An item longer
        // than that still starts a line of its own.
        if (!line.empty() && line.size() + 2 + item.size() > kCompactWidth) {
          text += line + "\n";
          line.clear();
        }
        line += (line.empty() ? "  " : "  ") + item;
      }
      if (!line.empty()) text += line + "\n";
      continue;
    }
    for (const OptionRow& row : section.Rows) {
      // Only non-compact sections skip "-" rows; a compact section would list the "-" itself.
      if (row.Shown == "-") continue;
      const std::string name = "  " + ShownName(row);
      std::string_view help = row.Help;
      if (help.empty()) {
        text += name + "\n";
        continue;
      }
      bool first = true;
      // A name of 28 characters or more gets its own line, and its help starts below it. A shorter
      // name, such as "  --format F" (12 characters), is padded with 16 spaces to column 28.
      if (name.size() >= kHelpColumn) {
        text += name + "\n";
        first = false;
      }
      while (true) {
        // Each '\n'-separated piece of help becomes one output line. Every line after the first is
        // indented to column 28.
        const size_t end = help.find('\n');
        const std::string_view line = help.substr(0, end);
        text += (first ? name + std::string(kHelpColumn - name.size(), ' ')
                       : std::string(kHelpColumn, ' ')) +
                std::string(line) + "\n";
        first = false;
        if (end == std::string_view::npos) break;
        help.remove_prefix(end + 1);
      }
    }
  }
  text += table.Footer;
  return text;
}

namespace {

void ApplyHelp(ParsedArguments& parsed, const std::string&) { parsed.Options.Help = true; }
void ApplyVersion(ParsedArguments& parsed, const std::string&) { parsed.Options.Version = true; }

}  // namespace

OutputFormat ParseFormat(const std::string& text) {
  const std::array<std::pair<const char*, OutputFormat>, 4> formats{{{"text", OutputFormat::Text},
                                                                     {"json", OutputFormat::Json},
                                                                     {"jsonl", OutputFormat::Jsonl},
                                                                     {"csv", OutputFormat::Csv}}};
  // The match is exact and case-sensitive.
  for (const auto& [name, format] : formats)
    if (text == name) return format;
  throw UsageError("--format: " + Quoted(text) + " is not one of text, json, jsonl, csv");
}

OptionRow FormatRow(std::string_view help) {
  return {"--format", "F", help,
          [](ParsedArguments& p, const std::string& v) { p.Options.Format = ParseFormat(v); }};
}

OptionRow NoHeaderRow() {
  return {"--no-header", "", "CSV without its header line",
          [](ParsedArguments& p, const std::string&) { p.Options.NoHeader = true; }};
}

OptionRow PoolExtrapolatedRow() {
  return {"--pool-include-extrapolated", "",
          "pool IC50s outside the tested doses too (they are\n"
          "left out and counted apart by default)",
          [](ParsedArguments& p, const std::string&) { p.Options.PoolIncludeExtrapolated = true; }};
}

std::vector<OptionRow> HelpRows() {
  // The --help row's listing also names --version, and the --version row is shown as "-", so one
  // line covers both.
  return {{"--help", "", "", ApplyHelp, false, "-h", "--help, --version"},
          {"--version", "", "", ApplyVersion, false, "", "-"}};
}

}  // namespace milvastrin
