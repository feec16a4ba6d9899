// The tab-separated export of a two-wavelength reader, with the reference
// block subtracted, computes exactly what a file holding the differences does.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli_process.h"

namespace milvastrin {
namespace {

const QStringList kLayout{"--control",  "H",
                          "--compound", "A=Cisplatin@100; 10; 1; 0.1",
                          "--compound", "B=Doxorubicin@10; 1; 0.1; 0.01",
                          "--compound", "G=Etoposide@1000; 100; 10; 1",
                          "--format",   "json",
                          "--seed",     "1"};
const QStringList kTabExport{"--csv-line", "4", "--csv-start", "3", "--csv-delimiter", "tab"};

// Plate rows A..H of the example as "A;d1;...;d12", each difference of the
// 562 nm and 660 nm values taken in extended precision by the C library and
// written with 21 significant digits, which read back to the same value.
std::string DifferencesFile() {
  QFile file(Example("tab_export_562_660.txt"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = file.readAll().split('\n');
  std::string text;
  for (int r = 0; r < 8; ++r) {
    std::vector<std::string> fields;
    for (const QByteArray& field : lines.value(3 + r).split('\t'))
      fields.push_back(field.toStdString());
    fields.resize(27);
    text += static_cast<char>('A' + r);
    for (size_t c = 0; c < 12; ++c) {
      const long double difference = std::strtold(fields[2 + c].c_str(), nullptr) -
                                     std::strtold(fields[15 + c].c_str(), nullptr);
      char digits[64];
      std::snprintf(digits, sizeof digits, ";%.20Le", difference);
      text += digits;
    }
    text += "\n";
  }
  return text;
}

TEST(CliTabExport, ReferenceRunEqualsARunOnTheDifferences) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString differences = dir.filePath("differences.csv");
  QFile out(differences);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(QByteArray::fromStdString(DifferencesFile()));
  out.close();

  for (const char* method : {"nonlinear", "linear", "two-point"}) {
    SCOPED_TRACE(method);
    const QStringList options = kLayout + QStringList{"--method", method};
    const std::vector<CliResult> results =
        RunCliBatch({QStringList{Example("tab_export_562_660.txt"), "--reference-start", "16"} +
                         kTabExport + options,
                     QStringList{differences, "--csv-start", "2"} + options});
    for (const CliResult& result : results) ASSERT_EQ(result.exitCode, 0) << result.err;
    QJsonObject corrected = results[0].json;
    QJsonObject plain = results[1].json;
    EXPECT_EQ(results[0].json["settings"]["reference_start"].toInt(), 16);
    EXPECT_TRUE(results[1].json["settings"]["reference_start"].isNull());
    for (QJsonObject* json : {&corrected, &plain}) {
      json->remove("file");
      json->remove("settings");
    }
    EXPECT_EQ(results[0].json["compounds"].toArray().size(), 3);
    EXPECT_EQ(corrected, plain);  // every number printed to the last digit
  }
}

}  // namespace
}  // namespace milvastrin
