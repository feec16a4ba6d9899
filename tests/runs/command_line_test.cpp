/*
 * Tests ParseCommandLine and CommandUsage for the run command (plate file first, no command word),
 * pool, fit and split-table. kCommands gives each command its smallest valid arguments, With
 * appends the option under test, and UsageErrorOf turns a thrown UsageError into its text, or ""
 * when parsing succeeds. The checks cover option spellings with and without "=", the command
 * prefix in messages, agreement between the usage text and the parser, and well names checked
 * against the plate size.
 */
#include "runs/command_line.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace milvastrin {
namespace {

const std::string kSource = MILVASTRIN_SOURCE_DIR;
// Layout maps for a 96-well and a 384-well plate; with --layout the well names are checked against
// that map's plate.
const std::string kMap96 = kSource + "/examples/plate96_10doses_duplicate.map.csv";
const std::string kMap384 = kSource + "/examples/plate384_8doses_duplicate.map.csv";

// An empty result means the arguments were accepted; other exception types are not caught and fail
// the test.
std::string UsageErrorOf(const std::vector<std::string>& args) {
  try {
    ParseCommandLine(args);
  } catch (const UsageError& e) {
    return e.what();
  }
  return "";
}

using Args = std::vector<std::string>;

// What each command needs besides the option under test.
struct Command {
  RunCommand kind;
  Args lead;  // the command word and its operands
};

// Run has no command word, so its lead starts with the plate file, and a compound keeps the
// arguments valid.
const Command kCommands[] = {
    {RunCommand::Run, {"plate.csv", "--compound", "B=X@1000; 100; 10; 1"}},
    {RunCommand::Pool, {"pool", "results.json"}},
    {RunCommand::Fit, {"fit", "table.csv"}},
    {RunCommand::SplitTable, {"split-table", "table.csv", "--out", "chunks"}},
};

Args With(const Command& command, const Args& more) {
  Args args = command.lead;
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(CommandOptions, EveryCommandReadsOptionsAlike) {
  for (const Command& command : kCommands) {
    SCOPED_TRACE(command.lead.front());
    // split-table takes neither --format nor --no-header.
    const bool formats = command.kind != RunCommand::SplitTable;
    if (formats) {
      for (const Args& spelling : {Args{"--format", "jsonl"}, Args{"--format=jsonl"}}) {
        const RunOptions options = ParseCommandLine(With(command, spelling));
        EXPECT_EQ(options.Command, command.kind);
        EXPECT_EQ(options.Format, OutputFormat::Jsonl);
      }
      EXPECT_EQ(UsageErrorOf(With(command, {"--format=xml"})),
                "--format: \"xml\" is not one of text, json, jsonl, csv");
      EXPECT_TRUE(ParseCommandLine(With(command, {"--no-header"})).NoHeader);
    }
    for (const char* help : {"--help", "-h"}) {
      // --help wins even after an unknown option, and the command kind is kept for the help text.
      const RunOptions options = ParseCommandLine(With(command, {"--unknown", help}));
      EXPECT_TRUE(options.Help);
      EXPECT_EQ(options.Command, command.kind);
    }
    EXPECT_TRUE(ParseCommandLine(With(command, {"--version"})).Version);
    // After "--" --help is a file's name (the commands of one table take no second).
    if (command.kind == RunCommand::Run || command.kind == RunCommand::Pool) {
      EXPECT_FALSE(ParseCommandLine(With(command, {"--", "--help"})).Help);
    }
    // Errors of the run command carry no prefix; the others start with "pool: ", "fit: " or
    // "split-table: ".
    const std::string prefix =
        command.kind == RunCommand::Run ? "" : std::string(command.lead.front()) + ": ";
    EXPECT_EQ(UsageErrorOf(With(command, {"--colour=red"})),
              prefix + "unknown option \"--colour\"");
    EXPECT_EQ(UsageErrorOf(With(command, {"--help=yes"})), prefix + "--help: takes no value");
  }
  // Values through "=" in the commands that used to refuse them.
  const RunOptions fit =
      ParseCommandLine({"fit", "t.csv", "--model=hill3", "--level=25", "--columns=dose=c"});
  // --model=hill3 clears FitWithBottom.
  EXPECT_FALSE(fit.FitWithBottom);
  EXPECT_EQ(fit.FitLevel, 25.0);
  EXPECT_EQ(fit.FitColumns.Dose, "c");
  const RunOptions split =
      ParseCommandLine({"split-table", "t.csv", "--out=d", "--chunk-plates=3", "--unsorted"});
  EXPECT_EQ(split.ChunkDir, "d");
  EXPECT_EQ(split.ChunkPlates, 3u);
  EXPECT_TRUE(split.Table.Unsorted);
  EXPECT_EQ(split.TableFiles, Args{"t.csv"});
}

TEST(CommandOptions, ParserFaultsSayWhatIsWrong) {
  struct Case {
    Args args;
    const char* error;
  };
  const Case cases[] = {
      {{"plate.csv", "--control"}, "--control: needs a value"},
      {{"fit", "t.csv", "--level"}, "fit: --level: needs a value"},
      {{"pool", "r.json", "--format"}, "pool: --format: needs a value"},
      {{"split-table", "t.csv", "--out"}, "split-table: --out: needs a value"},
      {{"plate.csv", "--quiet=1"}, "--quiet: takes no value"},
      {{"plate.csv", "-q=1"}, "-q: takes no value"},
      {{"plate.csv", "--report", "a.pdf", "--report=b.pdf"}, "--report: is given twice"},
      {{"split-table", "t.csv", "--out", "d", "--table", "x"},
       "split-table: unknown option \"--table\""},
      {{"fit", "a.csv", "b.csv"}, "fit: one table at a time"},
      {{"fit"}, "fit: no table given (dose,response[,name])"},
      {{"pool", "--format", "csv"}, "pool: no results file given"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " ... " + c.args.back());
    // Only the start of each message is fixed; the trace shows the first and last argument.
    EXPECT_EQ(UsageErrorOf(c.args).rfind(c.error, 0), 0u) << UsageErrorOf(c.args);
  }
}

// Every option the usage text lists is one the command's parser takes, so
// the text cannot drift from the parser.
TEST(CommandOptions, UsageListsWhatTheParserTakes) {
  for (const Command& command : kCommands) {
    const std::string usage = CommandUsage(command.kind);
    SCOPED_TRACE(usage.substr(0, usage.find('\n')));
    // Each option line starts "\n  --name".
    std::set<std::string> names;
    // The scan is tied to this indent: an option listed in another form is not collected.
    const std::string lead = "\n  --";
    for (size_t at = usage.find(lead); at != std::string::npos; at = usage.find(lead, at + 1)) {
      // at points at the newline, so begin is the first dash; end starts past "--" and runs over
      // lowercase letters, digits and dashes, giving "--seed" from "\n  --seed N".
      const size_t begin = at + 3;
      size_t end = begin + 2;
      while (end < usage.size() &&
             (std::islower(static_cast<unsigned char>(usage[end])) ||
              std::isdigit(static_cast<unsigned char>(usage[end])) || usage[end] == '-'))
        ++end;
      // A bare "--" with nothing after it is skipped.
      if (end > begin + 2) names.insert(usage.substr(begin, end - begin));
    }
    // At least four names, so a change in the usage layout that hides the options fails here
    // instead of passing empty.
    EXPECT_GE(names.size(), 4u);
    for (const std::string& name : names) {
      // "=x" is enough to reach the name lookup; errors such as "takes no value" or a bad value
      // are accepted, and only "unknown option" fails.
      const std::string error = UsageErrorOf(With(command, {name + "=x"}));
      EXPECT_EQ(error.find("unknown option"), std::string::npos) << name << ": " << error;
    }
  }
}

TEST(CommandOptions, WellNamesFollowThePlateOfTheRun) {
  struct Case {
    Args args;
    std::vector<WellPosition> discards;  // empty: refused with error
    const char* error;
  };
  const Args fixed{"plate.csv", "--compound", "B=X@1000; 100; 10; 1"};
  const Args map96{"plate.txt", "--layout", kMap96};
  const Args map384{"plate.txt", "--layout", kMap384};
  const auto plus = [](Args args, const Args& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  const Case cases[] = {
      {plus(fixed, {"--discard", "B03,b3,H012"}), {{2, 3}, {2, 3}, {8, 12}}, ""},
      {plus(map96, {"--discard", "B03"}), {{2, 3}}, ""},
      {plus(map384, {"--discard", "P024,p24"}), {{16, 24}, {16, 24}}, ""},
      {plus(fixed, {"--discard", "P024"}), {}, "--discard: \"P024\" is not a well name A1..H12"},
      {plus(map96, {"--discard", "I1"}), {}, "--discard: \"I1\" is not a well name A1..H12"},
      {plus(map384, {"--discard", "Q1"}), {}, "--discard: \"Q1\" is not a well name A1..P24"},
      {plus(map384, {"--discard", "B3,"}), {}, "--discard: \"\" is not a well name A1..P24"},
      {plus(map384, {"--set", "P25=0.5"}),
       {},
       "--set \"P25=0.5\": \"P25\" is not a well name A1..P24"},
      {{"--table", "t.csv", "--discard", "AF048"}, {{32, 48}}, ""},
      {{"--table", "t.csv", "--plate-size", "384", "--discard", "AF48"},
       {},
       "--discard: \"AF48\" is not a well name A1..P24"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const std::string error = UsageErrorOf(c.args);
    EXPECT_EQ(error, c.error);
    if (!error.empty()) continue;
    const RunOptions options = ParseCommandLine(c.args);
    ASSERT_EQ(options.Discards.size(), c.discards.size());
    for (size_t i = 0; i < c.discards.size(); ++i) {
      EXPECT_EQ(options.Discards[i].Row, c.discards[i].Row);
      EXPECT_EQ(options.Discards[i].Column, c.discards[i].Column);
    }
  }
  // --set names follow the same rule: p09 is row 16, column 9.
  const RunOptions edited = ParseCommandLine(plus(map384, {"--set", "p09=0.5"}));
  ASSERT_EQ(edited.Edits.size(), 1u);
  EXPECT_EQ(edited.Edits[0].Well.Row, 16);
  EXPECT_EQ(edited.Edits[0].Well.Column, 9);
}

}  // namespace
}  // namespace milvastrin
