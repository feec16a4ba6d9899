// --save-analysis, then the saved analysis run again: the same JSON and exit
// 0; an edited saved result gives exit 3 and names what differs; options on
// the command line override the saved ones and nothing is compared.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <functional>

#include "cli_process.h"

namespace milvastrin {
namespace {

// Each case is run once with --save-analysis and then the saved file alone is run, and the JSON
// outputs must be equal byte for byte. Every case reuses the same file name, so each run
// overwrites the previous case's file.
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
      {"readings a cast to double rounds twice",
       {Fixture("rounded_twice.csv"), "--control", "H", "--compound", "B=Drug@1000; 100; 10; 1",
        "--seed", "4"}},
      // The differences are what the calculation used: saved so, the audit
      // reproduces them.
      {"tab export with a reference subtracted",
       {Example("tab_export_562_660.txt"), "--csv-line", "4", "--csv-start", "3", "--csv-delimiter",
        "tab", "--reference-start", "16", "--control", "H", "--compound",
        "A=Cisplatin@100; 10; 1; 0.1", "--compound", "B=Doxorubicin@10; 1; 0.1; 0.01", "--seed",
        "6"}},
      // Plate maps: the map and the plate at its size are saved; wells past
      // H12 are edited and discarded.
      {"96-well map, 10 doses in duplicate",
       {Example("plate96_10doses_duplicate.txt"), "--layout",
        Example("plate96_10doses_duplicate.map.csv"), "--discard", "B5", "--seed", "7"}},
      {"96-well map with the bottom fitted",
       {Example("plate96_10doses_duplicate.txt"), "--layout",
        Example("plate96_10doses_duplicate.map.csv"), "--model", "hill4", "--seed", "8"}},
      {"384-well map with the bottom fitted, edits past H12",
       {Example("plate384_8doses_duplicate.txt"), "--layout",
        Example("plate384_8doses_duplicate.map.csv"), "--model", "hill4", "--set", "K5=0.25",
        "--discard", "P22", "--seed", "9"}},
      {"96-well map with a time-zero plate",
       {Example("growth96_9doses_triplicate.txt"), "--layout",
        Example("growth96_9doses_triplicate.map.csv"), "--time-zero",
        Example("growth96_9doses_triplicate_time_zero.txt"), "--model", "hill4", "--seed", "10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QStringLiteral("saved.mva"));
    // QStringList(c.plate) copies the case's arguments, so << appends to that copy and leaves the
    // const case untouched.
    const CliResult first = RunCli(QStringList(c.plate) << "--format"
                                                        << "json"
                                                        << "--save-analysis" << path);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // The saved file carries its own options and plate, so no other argument is needed to repeat
    // the run.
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
    row["ic50"] = row["ic50"].toDouble() * 1.001 + 1e-3;
    // QJsonObject and QJsonArray hold values, not references. Each changed level is therefore
    // written back from the inside out: row into rows, rows into results, and results into the
    // file.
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
    // Exit 0, although the ic50 was edited, shows that nothing was compared. settings.method
    // confirms that the given option replaced the saved one.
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
  // take removes "model" and returns its value, which must be hill3. That is the model the file is
  // then run with once the key is gone.
  ASSERT_EQ(options.take("model").toString(), "hill3");
  saved["options"] = options;
  QJsonObject results = saved["results"].toObject();
  QJsonArray rows = results["rows"].toArray();
  // Assigning through QJsonValueRef stores the edited row back into the array. The assertion
  // ensures every row really had a bottom to remove.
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
  // Neither run asks for a format, so the default output of the older file must equal that of the
  // first run.
  EXPECT_EQ(again.out, first.out);
}

// Returns an empty object when the file cannot be opened or does not parse as a JSON object.
QJsonObject ReadJsonFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

// An ASSERT in a void helper returns only from the helper. The QFile closes when it leaves scope,
// so the bytes are in the file before the caller runs the tool.
void WriteJsonFile(const QString& path, const QJsonObject& object) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QJsonDocument(object).toJson());
}

// A map's analysis is version 2 (a fixed-design reader refuses it), keeps the
// map's lines and the four-parameter extras, and the audit checks each extra
// and refuses a saved map that breaks the map's rules.
TEST(SavedAnalysis, MapFilesKeepTheMapAndTheFourParameterExtras) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("map.mva"));
  const CliResult first = RunCli({Example("plate96_10doses_duplicate.txt"), "--layout",
                                  Example("plate96_10doses_duplicate.map.csv"), "--model", "hill4",
                                  "--seed", "3", "--format", "json", "--save-analysis", path});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const QJsonObject saved = ReadJsonFile(path);
  EXPECT_EQ(saved["format_version"].toInt(), 2);
  // layout.rows holds the map's lines, one per well in this example.
  const QJsonArray mapRows = saved["layout"].toObject()["rows"].toArray();
  EXPECT_EQ(mapRows.size(), 96);  // the example lists every well
  const QJsonArray rows = saved["results"].toObject()["rows"].toArray();
  // The four compounds give four result rows, in the same order as the run's JSON compounds. The
  // comparison by index below relies on that order.
  ASSERT_EQ(rows.size(), 4);
  // What the run's JSON says of each compound's fit, the file keeps.
  const QJsonArray compounds = first.json["compounds"].toArray();
  for (const char* key : {"rss", "sigma", "df", "se", "curve", "ic50_beyond", "ic50_between",
                          "ci_method", "bootstrap_failed_refits"})
    for (qsizetype k = 0; k < rows.size(); ++k)
      EXPECT_EQ(rows[k].toObject()[key], compounds[k].toObject()[key]) << key << " of " << k;

  struct Edit {
    const char* name;
    std::function<void(QJsonObject&)> change;
    int exitCode;
    std::string message;
  };
  // Returns an edit that replaces one key of the second result row (index 1) with f of its old
  // value, then rebuilds each enclosing level. This lets an edit be relative, such as rss × 1.01.
  const auto editRow = [](const char* key, const std::function<QJsonValue(QJsonValue)>& f) {
    return [key, f](QJsonObject& file) {
      QJsonObject results = file["results"].toObject();
      QJsonArray list = results["rows"].toArray();
      QJsonObject row = list[1].toObject();
      row[key] = f(row[key]);
      list[1] = row;
      results["rows"] = list;
      file["results"] = results;
    };
  };
  // Exit 3 marks a saved value that differs from a new run, and exit 2 marks a file the tool
  // refuses. The rss message shows the edited row listed as "  2" followed by the second
  // compound's name. The ci_method message gives the saved value first and then the method the run
  // uses now.
  const Edit edits[] = {
      {"rss", editRow("rss", [](QJsonValue v) { return v.toDouble() * 1.01; }), 3,
       "  2 " + compounds[1].toObject()["name"].toString().toStdString() + ": rss saved "},
      {"failed refits",
       editRow("bootstrap_failed_refits", [](QJsonValue v) { return v.toInt() + 1; }), 3,
       ": bootstrap_failed_refits saved "},
      {"interval method", editRow("ci_method", [](QJsonValue) { return QJsonValue("bootstrap"); }),
       3, ": ci_method saved bootstrap, now wald-log-t"},
      {"standard error",
       editRow("se",
               [](QJsonValue v) {
                 // Doubles only the ec50 member of the standard-error object, so the message names
                 // the nested key as se.ec50.
                 QJsonObject se = v.toObject();
                 se["ec50"] = se["ec50"].toDouble() * 2;
                 return se;
               }),
       3, ": se.ec50 saved "},
      // As in files saved before the extras were kept: the rest is audited.
      {"extras left out",
       [](QJsonObject& file) {
         // Every extra key is removed from every row, yet the audit still passes with exit 0.
         QJsonObject results = file["results"].toObject();
         QJsonArray list = results["rows"].toArray();
         for (QJsonValueRef value : list) {
           QJsonObject row = value.toObject();
           for (const char* key : {"rss", "sigma", "df", "se", "curve", "ic50_beyond",
                                   "ic50_between", "ci_method", "bootstrap_failed_refits"})
             row.remove(key);
           value = row;
         }
         results["rows"] = list;
         file["results"] = results;
       },
       0, ""},
      {"a map line broken",
       [](QJsonObject& file) {
         // An unknown line type breaks the map itself, so the file is refused with exit 2 before
         // anything is compared.
         QJsonObject layout = file["layout"].toObject();
         QJsonArray lines = layout["rows"].toArray();
         QJsonObject line = lines[0].toObject();
         line["type"] = "bogus";
         lines[0] = line;
         layout["rows"] = lines;
         file["layout"] = layout;
       },
       2, "unknown type \"bogus\""},
      {"format version 1 with a map", [](QJsonObject& file) { file["format_version"] = 1; }, 3,
       "format_version saved 1, but a file with a plate map is version 2"},
      // The results were made from the map's lines: the changed line is named.
      {"a dose changed in a map line",
       [](QJsonObject& file) {
         // Only the first compound line gets a dose of 12345, which none of the saved results
         // hold, so the file is refused and that line is named.
         QJsonObject layout = file["layout"].toObject();
         QJsonArray lines = layout["rows"].toArray();
         for (QJsonValueRef value : lines) {
           QJsonObject line = value.toObject();
           if (line["type"].toString() != "compound") continue;
           line["dose"] = "12345";
           value = line;
           break;
         }
         layout["rows"] = lines;
         file["layout"] = layout;
       },
       2, " a dose of 12345 that its saved results do not have"},
      {"a plate of the wrong size",
       [](QJsonObject& file) {
         // well_texts holds one entry per plate row, 8 on a 96-well plate, so dropping the last
         // one leaves 7.
         QJsonObject plate = file["plate"].toObject();
         QJsonArray texts = plate["well_texts"].toArray();
         texts.removeLast();
         plate["well_texts"] = texts;
         file["plate"] = plate;
       },
       2, "plate.well_texts has 7 entries, not 8"},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.name);
    // Every edit starts from a fresh copy of the saved object, so each change is tested alone.
    QJsonObject changed = saved;
    edit.change(changed);
    const QString edited = dir.filePath(QStringLiteral("edited.mva"));
    WriteJsonFile(edited, changed);
    const CliResult audit = RunCli({edited, "--format", "json"});
    EXPECT_EQ(audit.exitCode, edit.exitCode) << audit.err;
    EXPECT_NE(audit.err.find(edit.message), std::string::npos) << audit.err;
  }
}

// value with what lies at path (member names, or indices of arrays) replaced
// by change of it.
QJsonValue Changed(const QJsonValue& value, QStringList path,
                   const std::function<QJsonValue(const QJsonValue&)>& change) {
  // An empty path applies change to the value itself. Otherwise each step indexes an array when
  // the value at that level is one, and names a member when it is not. For example, results, rows,
  // 0, curve_y, 100 reaches the 101st curve point of the first row. A member that is missing
  // reaches change as null.
  if (path.isEmpty()) return change(value);
  const QString step = path.takeFirst();
  if (value.isArray()) {
    QJsonArray array = value.toArray();
    const qsizetype i = step.toInt();
    array[i] = Changed(array[i], path, change);
    return array;
  }
  QJsonObject object = value.toObject();
  object[step] = Changed(object[step], path, change);
  return object;
}

// Everything a file holds that a run of its inputs gives is compared, and
// its plates with their files while these are there: a file edited anywhere,
// or made consistent from another plate, fails the audit and says where.
TEST(SavedAnalysis, TamperedFilesFailTheAudit) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The plates are copied beside the saved analyses, so their files are still there for the audit
  // to compare with the saved plates.
  const QString plate = dir.filePath(QStringLiteral("replicate_1.csv"));
  const QString other = dir.filePath(QStringLiteral("replicate_2.csv"));
  ASSERT_TRUE(QFile::copy(Fixture("replicate_1.csv"), plate));
  ASSERT_TRUE(QFile::copy(Fixture("replicate_2.csv"), other));
  const QStringList rows = {"--control", "H", "--compound", "B=Drug@1000; 100; 10; 1",
                            "--seed",    "3"};
  const QString path = dir.filePath(QStringLiteral("saved.mva"));
  const QString otherPath = dir.filePath(QStringLiteral("other.mva"));
  const CliResult first = RunCli(QStringList{plate} + rows + QStringList{"--save-analysis", path});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  // The second replicate's analysis supplies a plate and results that agree with each other, which
  // the forgery case needs.
  ASSERT_EQ(RunCli(QStringList{other} + rows + QStringList{"--save-analysis", otherPath}).exitCode,
            0);
  const QJsonObject saved = ReadJsonFile(path);
  const QJsonObject forged = ReadJsonFile(otherPath);

  using Change = std::function<QJsonValue(const QJsonValue&)>;
  // at(path, change) returns an edit that rewrites the value at that path of the file.
  const auto at = [](const QStringList& where, const Change& change) {
    return [where, change](QJsonObject& file) { file = Changed(file, where, change).toObject(); };
  };
  // plus(step) adds step to a number: plus(1) turns an ic50 of 5 into 6, and turns format version
  // 1 into 2.
  const auto plus = [](double step) {
    return [step](const QJsonValue& v) { return QJsonValue(v.toDouble() + step); };
  };
  struct Edit {
    const char* name;
    std::function<void(QJsonObject&)> change;
    int exitCode;
    std::string message;
  };
  // Messages give a row its label, "B Drug". Doses and points are counted from 1 while array
  // members keep their index, so doses[1].well_inhibition[2] is reported as dose 2
  // well_inhibition[2], and points[3] as point 4. well_texts[0][4] is row A, fifth column, so the
  // message names well A5.
  const Edit edits[] = {
      {"the run object scripts read", at({"results", "run", "compounds", "0", "ic50"}, plus(1)), 3,
       "results.run.compounds[0].ic50 saved "},
      {"a point of the fitted curve", at({"results", "rows", "0", "curve_y", "100"}, plus(0.01)), 3,
       "B Drug: curve_y[100] saved "},
      {"a well's inhibition",
       at({"results", "rows", "0", "doses", "1", "well_inhibition", "2"}, plus(1)), 3,
       "B Drug: dose 2 well_inhibition[2] saved "},
      {"a point left out of the fit",
       at({"results", "rows", "0", "points", "3", "used"},
          [](const QJsonValue& v) { return QJsonValue(!v.toBool()); }),
       3, "B Drug: point 4 used saved "},
      {"a label the results page showed",
       at({"results", "cells_label"}, [](const QJsonValue&) { return QJsonValue("x"); }), 3,
       "cells label saved \"x\""},
      // The same number, another text: only the plate file tells.
      {"the text of an unused well",
       at({"plate", "well_texts", "0", "4"}, [](const QJsonValue&) { return QJsonValue("0.50"); }),
       3, "well A5 \"0.5\" in the file, \"0.50\" saved"},
      {"format version 2 without a map", at({"format_version"}, plus(1)), 3,
       "format_version saved 2, but a file without a plate map is version 1"},
      {"plate and results of another plate",
       [&forged](QJsonObject& file) {
         // The swapped plate and results agree with each other, so only the plate file on disk
         // shows the swap. The message names that file and a well of row B.
         file["plate"] = forged["plate"];
         file["results"] = forged["results"];
       },
       3, "The saved plate is not the plate in " + plate.toStdString() + ": well B"},
      // As written before a field of the run object was added: the rest is compared.
      {"a field the run object of older files lacks",
       [](QJsonObject& file) {
         // Removing auc from the first compound of the run object still gives exit 0.
         file = Changed(file, {"results", "run", "compounds", "0"}, [](const QJsonValue& v) {
                  QJsonObject compound = v.toObject();
                  compound.remove("auc");
                  return QJsonValue(compound);
                }).toObject();
       },
       0, ""},
      {"no results", at({"results"}, [](const QJsonValue&) { return QJsonValue(); }), 0,
       "saved.mva holds no results: nothing to compare"},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.name);
    // The clean object is written over the saved file for each edit, so no edit carries into the
    // next case.
    QJsonObject changed = saved;
    edit.change(changed);
    WriteJsonFile(path, changed);
    const CliResult audit = RunCli({path, "--format", "json"});
    EXPECT_EQ(audit.exitCode, edit.exitCode) << audit.err;
    EXPECT_NE(audit.err.find(edit.message), std::string::npos) << audit.err;
  }
}

// A typed value is saved as a double: one of more digits than that keeps
// would reopen as another value, so the analysis is refused at saving.
TEST(SavedAnalysis, ATypedValueTheFileCannotKeepIsRefusedAtSaving) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("saved.mva"));
  // The typed value has 23 significant digits, more than a double keeps, so saving is refused.
  const CliResult result = RunCli({Fixture("rounded_twice.csv"), "--control", "H", "--compound",
                                   "B=Drug@1000; 100; 10; 1", "--set",
                                   "B2=0.28123456789012345678901", "--save-analysis", path});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.err.find("the value typed for well B2 has more digits than a double keeps; "
                            "the analysis cannot be saved"),
            std::string::npos)
      << result.err;
  // The refusal comes before the file is created, so no partial analysis is left behind.
  EXPECT_FALSE(QFile::exists(path));
}

TEST(SavedAnalysis, RefusesFilesItCannotUse) {
  QTemporaryDir dir;
  const QString newer = dir.filePath(QStringLiteral("newer.mva"));
  QFile file(newer);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // A file whose format_version is 9 is refused with exit 2, and the error names that version.
  file.write(R"({"format": "milvastrin-analysis", "format_version": 9})");
  file.close();
  const CliResult result = RunCli({newer});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.err.find("format version 9"), std::string::npos) << result.err;
  // A saved analysis given together with a plate file is refused with exit 2.
  const CliResult twoFiles = RunCli({newer, Example("genesis_export.txt"), "--compound",
                                     "A=X@1; 2; 3; 4", "--save-analysis", newer});
  EXPECT_EQ(twoFiles.exitCode, 2);
}

}  // namespace
}  // namespace milvastrin
