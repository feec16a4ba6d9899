// --save-analysis, then the saved analysis run again: the same JSON and exit
// 0; an edited saved result gives exit 3 and names what differs; options on
// the command line override the saved ones and nothing is compared.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "cli_process.h"

namespace milvastrin {
namespace {

TEST(SavedAnalysis, ReproducesItsResultsAndReportsWhatDiffers) {
  QTemporaryDir dir;
  struct Case {
    const char* name;
    QStringList plate;
  };
  const Case cases[] = {
      {"nonlinear, edit and discard",
       {Example("genesis_export.txt"), "--control", "H", "--compound",
        "A=Cisplatin@100; 10; 1; 0.1", "--compound", "C=Etoposide@1000; 100; 10; 1", "--set",
        "B3=0.5", "--discard", "C4", "--seed", "5"}},
      {"nonlinear with the bottom fitted",
       {Example("genesis_export.txt"), "--control", "H", "--compound",
        "A=Cisplatin@100; 10; 1; 0.1", "--model", "hill4", "--seed", "2"}},
      {"linear on a CSV plate",
       {Example("plate_with_title.csv"), "--csv-line", "2", "--csv-start", "2", "--control", "H",
        "--compound", "B=Drug@1000; 100; 10; 1", "--method", "linear", "--y-scale", "logit",
        "--seed", "3"}},
      // The differences are what the calculation used: saved so, the audit
      // reproduces them.
      {"tab export with a reference subtracted",
       {Example("tab_export_562_660.txt"), "--csv-line", "4", "--csv-start", "3", "--csv-delimiter",
        "tab", "--reference-start", "16", "--control", "H", "--compound",
        "A=Cisplatin@100; 10; 1; 0.1", "--compound", "B=Doxorubicin@10; 1; 0.1; 0.01", "--seed",
        "6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QStringLiteral("saved.mva"));
    const CliResult first = RunCli(QStringList(c.plate) << "--format"
                                                        << "json"
                                                        << "--save-analysis" << path);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const CliResult again = RunCli({path, "--format", "json"});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.out, first.out);
    // Options may stand before the file too.
    const CliResult before = RunCli({"--format", "json", path});
    EXPECT_EQ(before.exitCode, 0) << before.err;
    EXPECT_EQ(before.out, first.out);

    // One saved number changed: the audit fails and says where.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    QJsonObject results = saved["results"].toObject();
    QJsonArray rows = results["rows"].toArray();
    QJsonObject row = rows[0].toObject();
    row["ic50"] = row["ic50"].toDouble() * 1.001;
    rows[0] = row;
    results["rows"] = rows;
    saved["results"] = results;
    const QString edited = dir.filePath(QStringLiteral("edited.mva"));
    QFile out(edited);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QJsonDocument(saved).toJson());
    out.close();
    const CliResult audit = RunCli({edited});
    EXPECT_EQ(audit.exitCode, 3);
    EXPECT_NE(audit.err.find(": ic50 saved "), std::string::npos) << audit.err;
    // With an option of its own the run is a new analysis: nothing compared.
    const CliResult overridden = RunCli({edited, "--method", "two-point", "--format", "json"});
    EXPECT_EQ(overridden.exitCode, 0) << overridden.err;
    EXPECT_EQ(overridden.json["settings"].toObject()["method"].toString(), "two-point");
  }
}

// Files written before the curve model have no "model" option and no
// "bottom" in their rows: they were fitted without a bottom and still audit.
TEST(SavedAnalysis, FilesWithoutTheCurveModelAreHill3) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("saved.mva"));
  const CliResult first =
      RunCli({Example("genesis_export.txt"), "--control", "H", "--compound",
              "A=Cisplatin@100; 10; 1; 0.1", "--seed", "4", "--save-analysis", path});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object();
  file.close();
  QJsonObject options = saved["options"].toObject();
  ASSERT_EQ(options.take("model").toString(), "hill3");
  saved["options"] = options;
  QJsonObject results = saved["results"].toObject();
  QJsonArray rows = results["rows"].toArray();
  for (QJsonValueRef row : rows) {
    QJsonObject record = row.toObject();
    ASSERT_TRUE(record.contains("bottom"));
    record.remove("bottom");
    row = record;
  }
  results["rows"] = rows;
  saved["results"] = results;
  const QString older = dir.filePath(QStringLiteral("older.mva"));
  QFile out(older);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(QJsonDocument(saved).toJson());
  out.close();
  const CliResult again = RunCli({older});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.out, first.out);
}

TEST(SavedAnalysis, RefusesFilesItCannotUse) {
  QTemporaryDir dir;
  const QString newer = dir.filePath(QStringLiteral("newer.mva"));
  QFile file(newer);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"format": "milvastrin-analysis", "format_version": 9})");
  file.close();
  const CliResult result = RunCli({newer});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.err.find("format version 9"), std::string::npos) << result.err;
  const CliResult twoFiles = RunCli({newer, Example("genesis_export.txt"), "--compound",
                                     "A=X@1; 2; 3; 4", "--save-analysis", newer});
  EXPECT_EQ(twoFiles.exitCode, 2);
}

}  // namespace
}  // namespace milvastrin
