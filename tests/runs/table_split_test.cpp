/*
 * Tests SplitTable, which cuts a long plate table into numbered chunk files of a set number of
 * plates in a folder, and LongTableReader, which reads either the table or a chunk back into
 * plates. Described reduces each plate to text, so a chunked read is compared with a direct read
 * of the whole table, errors and first line numbers included. Chunks are read with ChunkOf set to
 * the table and Unsorted off, and must end each line with a "milvastrin_line" column. Further
 * tests cover faults, what the output folder holds after success or failure, and two splits racing
 * into one folder.
 */
#include "runs/table_split.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "import/long_table_file.h"
#include "output/run_json.h"

namespace milvastrin {
namespace {

// A folder of its own for each test, removed after it.
class TableSplitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("table_split_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Binary mode keeps CR LF, a byte order mark and other bytes exactly as given.
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string Dir(const std::string& name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
};

// Everything a run takes from a plate of a table, as text.
std::string Described(const TablePlate& plate) {
  std::ostringstream out;
  out << plate.Id << " from line " << plate.FirstLine << ": ";
  // A plate with an error is described by its id, first line and error text only, so errors take
  // part in the comparison as well.
  if (plate.Error) return out.str() + *plate.Error;
  const PlateLayout& map = plate.Layout;
  const auto wells = [&](const std::vector<WellPosition>& list) {
    for (const WellPosition& well : list) out << ' ' << WellName(well);
  };
  out << map.Rows << 'x' << map.Columns << " cells";
  wells(map.CellsWells);
  out << " medium";
  wells(map.MediumWells);
  for (const CompoundLayout& compound : map.Compounds) {
    out << " [" << compound.Name << ']';
    for (const DoseGroup& dose : compound.Doses) {
      // hexfloat prints each double exactly, so a concentration or reading parsed differently by a
      // chunk and by the table (a decimal comma, say) shows up. defaultfloat restores the stream
      // for the text that follows.
      out << " @" << std::hexfloat << static_cast<double>(dose.Concentration) << std::defaultfloat;
      wells(dose.Wells);
    }
  }
  // Readings are listed only where nonzero, so a well that reads 0 adds nothing to the text.
  for (int row = 1; row <= plate.Readings.Rows; ++row)
    for (int column = 1; column <= plate.Readings.Columns; ++column)
      if (const Extended value = plate.Readings.At(row, column).Absorbance; value != 0)
        out << ' ' << WellName({row, column}) << '=' << std::hexfloat << static_cast<double>(value);
  return out.str();
}

// Reads plates until Next gives none. name is passed to the reader and appears in its messages,
// which is how a chunk's errors can name the original table.
std::vector<std::string> ReadPlates(const std::string& path, const LongTableOptions& options,
                                    const std::string& name) {
  // The table's own MaxBytes bounds the open, whether the path is the table or a chunk.
  LongTableReader reader(OpenTableFile(path, options.MaxBytes), name, options);
  std::vector<std::string> plates;
  while (std::optional<TablePlate> plate = reader.Next()) plates.push_back(Described(*plate));
  return plates;
}

// Tables in chunks of two plates read, chunk after chunk, as the table is
// read: the same plates, maps, readings, errors and line numbers.
TEST_F(TableSplitTest, ChunksReadAsTheTable) {
  LongTableOptions screen;
  // The names the file must hold; in the header below they come in another order, with an extra
  // SCAN_ID column, and INTENSITY last.
  screen.Columns = {"BARCODE", "POSITION", "INTENSITY", "TAG", "DRUG", "CONC"};
  // Tags map to well types: NC-1 to cells, B to medium, and L* to compound tags such as L1-D1-S.
  screen.TypeRules = {{"cells", "NC-1"}, {"medium", "B"}, {"compound", "L*"}};
  screen.Size = PlateSizeOfWells(96);
  LongTableOptions unsorted;
  // The second table interleaves plates Q1, Q2 and Q3 line by line, so it needs Unsorted.
  unsorted.Unsorted = true;
  // Semicolons, a byte order mark, CR LF, quotes holding the delimiter and a
  // quote, decimal commas, positions, skipped words, blank lines, a plate
  // with a well twice and one without medium.
  const auto screenPlate = [](const std::string& id, const std::string& drug, bool twice,
                              bool medium) {
    // Positions 1 and 2 are cells, " 3 " (with spaces) is medium, 13 and 14 hold the drug at doses
    // 10 and 1, and 15 carries a tag no rule matches. With twice, position 13 appears a second
    // time.
    std::string text = id + ";1;SCAN;NC-1;NA;NA;23093,5\r\n" + id + ";2;SCAN;NC-1;;;22911\r\n";
    if (medium) text += id + "; 3 ;SCAN;B;;;812,25\r\n";
    text += id + ";13;SCAN;L1-D1-S;\"" + drug + "\";10;11210\r\n";
    text += id + ";14;SCAN;L1-D2-S;\"" + drug + "\";1;15000,75\r\n";
    text += id + ";15;SCAN;UN-USED;;;0\r\n";
    if (twice) text += id + ";13;SCAN;L1-D1-S;\"" + drug + "\";10;11000\r\n";
    return text;
  };
  // Five plates, with blank and whitespace-only lines between some of them, a plate id holding a
  // quote, and a quoted drug name holding the delimiter and a doubled quote.
  const std::string sorted =
      "\xEF\xBB\xBF"
      "BARCODE;POSITION;SCAN_ID;TAG;DRUG;CONC;INTENSITY\r\n" +
      screenPlate("P1", "Cis; \"\"B\"\"", false, true) + "\r\n" +
      screenPlate("P2", "Eto", true, true) + screenPlate("P\"3", "Eto", false, false) +
      screenPlate("P4", "Cis; \"\"B\"\"", false, true) + "  \r\n" +
      screenPlate("P5", "Tax", false, true);
  const std::string spread =
      "plate,well,value,type,name,dose,note\n"
      "Q1,A1,0.9,cells,,,x\nQ2,A1,0.8,cells,,,\n"
      "Q1,A2,0.1,medium,,,\nQ3,A1,0.7,cells,,,\nQ2,A2,0.2,medium,,,\n"
      "Q1,B1,0.5,compound,\"X, Y\",10,\nQ2,B1,0.4,compound,X,10,\nQ3,A2,0.1,medium,,,\n"
      "Q1,B2,0.7,compound,\"X, Y\",1,\nQ2,B2,0.6,compound,X,1,\n"
      "Q3,B1,0.3,compound,Z,5,\nQ3,B2,0.6,compound,Z,0.5,\n";
  const struct {
    std::string text;
    LongTableOptions options;
    std::vector<size_t> plates;  // of each chunk
  } cases[] = {{sorted, screen, {2, 2, 1}}, {spread, unsorted, {2, 1}}};
  for (const auto& test : cases) {
    const std::string table = Write("t.csv", test.text);
    const std::string folder = Dir("chunks");
    // The folder is cleared for each case so the second case's chunks are not mixed with the
    // first's.
    std::filesystem::remove_all(folder);
    const std::vector<TableChunk> chunks = SplitTable(table, test.options, 2, folder);
    std::vector<size_t> counts;
    LongTableOptions chunkOptions = test.options;
    // A chunk holds its plates' lines together.
    chunkOptions.Unsorted = false;
    // Chunks are read under the table's path, so their messages and line numbers come out as the
    // table's.
    chunkOptions.ChunkOf = table;
    std::vector<std::string> fromChunks;
    for (const TableChunk& chunk : chunks) {
      counts.push_back(chunk.Plates);
      for (std::string& plate : ReadPlates(chunk.Path, chunkOptions, table))
        fromChunks.push_back(std::move(plate));
    }
    EXPECT_EQ(counts, test.plates) << test.text;
    // The direct read uses the case's own options, Unsorted included for the spread table.
    EXPECT_EQ(fromChunks, ReadPlates(table, test.options, table)) << test.text;
    // ChunkList gives one line per chunk: its path, a tab and its plate count. Chunks are named
    // from 0001.csv upward.
    EXPECT_EQ(ChunkList(chunks), folder + "/0001.csv\t2\n" + folder + "/0002.csv\t" +
                                     std::to_string(test.plates[1]) + "\n" +
                                     (chunks.size() == 3 ? folder + "/0003.csv\t1\n" : ""));
  }
}

TEST_F(TableSplitTest, FaultsOfTheTableAndOfAChunk) {
  // The table's fault, as a run meets it.
  const std::string back = Write("back.csv",
                                 "plate,well,value,type,name,dose\n"
                                 "P1,A1,0.9,cells,,\nP2,A1,0.9,cells,,\nP1,A2,0.1,medium,,\n");
  try {
    SplitTable(back, {}, 1, Dir("out"));
    FAIL() << "no fault";
  } catch (const TableError& e) {
    EXPECT_EQ(std::string(e.what()),
              back +
                  ", line 4: plate \"P1\" comes back after other plates (its lines from line "
                  "2); a plate's lines must be together, or give --unsorted");
  }
  // A table that no split wrote is not taken for a chunk.
  LongTableOptions chunk;
  // The chunk options name "t.csv" while the files are plain.csv and numberless.csv, and the
  // messages must use the given name.
  chunk.ChunkOf = "t.csv";
  const std::string plain =
      Write("plain.csv", "plate,well,value,type,name,dose\nP1,A1,0.9,cells,,\n");
  // Here the marker column exists, but its field holds "x" instead of a line number.
  const std::string numberless = Write(
      "numberless.csv", "plate,well,value,type,name,dose,milvastrin_line\nP1,A1,0.9,cells,,,x\n");
  // The inner try checks the exact message and then rethrows, so EXPECT_THROW still sees the
  // TableError.
  EXPECT_THROW(
      {
        try {
          ReadPlates(plain, chunk, "t.csv");
        } catch (const TableError& e) {
          EXPECT_STREQ(
              e.what(),
              "t.csv, line 1: not a chunk of a table (no last column \"milvastrin_line\")");
          throw;
        }
      },
      TableError);
  EXPECT_THROW(
      {
        try {
          ReadPlates(numberless, chunk, "t.csv");
        } catch (const TableError& e) {
          EXPECT_STREQ(e.what(), "t.csv, line 2: no line number in the last field of a chunk");
          throw;
        }
      },
      TableError);
}

// A table of count plates that keep every map rule.
std::string GoodTable(size_t count, const std::string& prefix = "P") {
  std::string text = "plate,well,value,type,name,dose\n";
  for (size_t i = 1; i <= count; ++i) {
    const std::string id = prefix + std::to_string(i);
    text += id + ",A1,0.9,cells,,\n" + id + ",A2,0.1,medium,,\n" + id + ",B1,0.5,compound,X,10\n" +
            id + ",B2,0.7,compound,X,1\n";
  }
  return text;
}

std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The names in a folder, sorted, and whether a name is a link.
std::vector<std::string> Listing(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string() + (entry.is_symlink() ? " (link)" : ""));
  std::sort(names.begin(), names.end());
  return names;
}

// The folder's state before a split that must leave it as it was, and after
// one that replaces it: one whole split, nothing of an earlier one, nothing
// left beside it, nothing written through a link.
TEST_F(TableSplitTest, TheFolderHoldsOneWholeSplitOrStaysAsItWas) {
  // A file outside the output folder; a link to it must never be written through, which is checked
  // after every case.
  const std::string outside = Write("outside.txt", "not a chunk");
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path& out)> before;
    std::string table;               // its text
    bool tableInOut;                 // the table is out/0001.csv
    std::vector<std::string> after;  // the folder after; empty: as before
    const char* fault;               // a part of the message, or "" for none
  };
  // "8 chunks then 2": eight one-plate chunks from before must give way to exactly 0001 and 0002.
  // "a link named like a chunk": the link must be replaced by a plain file, not followed. In the
  // fault cases, the folder holds chunks of a four-plate split, or the table itself, and must be
  // left as it was.
  const std::vector<Case> cases = {
      {"a new folder",
       [](const std::filesystem::path&) {},
       GoodTable(3),
       false,
       {"0001.csv", "0002.csv"},
       ""},
      {"8 chunks then 2",
       [&](const std::filesystem::path& out) {
         SplitTable(Write("eight.csv", GoodTable(8)), {}, 1, out);
       },
       GoodTable(3),
       false,
       {"0001.csv", "0002.csv"},
       ""},
      {"a link named like a chunk",
       [&](const std::filesystem::path& out) {
         std::filesystem::create_directories(out);
         std::filesystem::create_symlink(outside, out / "0002.csv");
       },
       GoodTable(3),
       false,
       {"0001.csv", "0002.csv"},
       ""},
      {"the table in the folder under a chunk's name",
       [](const std::filesystem::path& out) { std::filesystem::create_directories(out); },
       GoodTable(3),
       true,
       {},
       "the table"},
      {"a file no split wrote",
       [&](const std::filesystem::path& out) {
         SplitTable(Write("four.csv", GoodTable(4)), {}, 2, out);
         std::ofstream(out / "notes.txt") << "mine";
       },
       GoodTable(3),
       false,
       {},
       "\"notes.txt\", which no split wrote"},
      {"a fault of the table after a chunk was written",
       [&](const std::filesystem::path& out) {
         SplitTable(Write("four.csv", GoodTable(4)), {}, 1, out);
       },
       GoodTable(3) + "P1,C1,0.5,cells,,\n",
       false,
       {},
       "comes back after other plates"},
      {"a link in place of the folder",
       [&](const std::filesystem::path& out) {
         std::filesystem::create_directories(dir_ / "elsewhere");
         std::filesystem::create_directory_symlink(dir_ / "elsewhere", out);
       },
       GoodTable(3),
       false,
       {},
       "a link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path out = dir_ / "out";
    std::filesystem::remove_all(out);
    c.before(out);
    const std::string table =
        c.tableInOut ? (out / "0001.csv").string() : (dir_ / "t.csv").string();
    std::ofstream(table, std::ios::binary) << c.table;
    // symlink_status does not follow a link, so a link standing in for the folder is not a folder
    // here, and the before-and-after comparison is skipped for it.
    const bool outIsFolder = std::filesystem::is_directory(std::filesystem::symlink_status(out));
    const std::vector<std::string> listed = outIsFolder ? Listing(out) : std::vector<std::string>{};
    std::vector<std::string> texts;
    // The first eight characters, the length of a chunk name such as 0001.csv, drop the " (link)"
    // mark before reading.
    for (const std::string& name : listed) texts.push_back(Contents(out / name.substr(0, 8)));
    std::string fault;
    try {
      SplitTable(table, {}, 2, out.string());
    } catch (const std::runtime_error& e) {
      fault = e.what();
    }
    // An empty fault string means the split must succeed.
    if (*c.fault == '\0') {
      EXPECT_EQ(fault, "");
      EXPECT_EQ(Listing(out), c.after);
      // The chunks are this split's.
      LongTableOptions chunkOptions;
      chunkOptions.ChunkOf = table;
      std::vector<std::string> fromChunks;
      // Chunks are read in sorted name order and must give the table's plates in the table's
      // order.
      for (const std::string& name : Listing(out))
        for (std::string& plate : ReadPlates((out / name).string(), chunkOptions, table))
          fromChunks.push_back(std::move(plate));
      EXPECT_EQ(fromChunks, ReadPlates(table, {}, table));
    } else {
      EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
      // On a fault, both the names and the bytes of every entry must be as they were before.
      if (outIsFolder) {
        EXPECT_EQ(Listing(out), listed);
        for (size_t i = 0; i < listed.size(); ++i)
          EXPECT_EQ(Contents(out / listed[i].substr(0, 8)), texts[i]) << listed[i];
      }
    }
    // The table is never altered, even when it lies in the output folder under a chunk's name.
    EXPECT_EQ(Contents(table), c.table);
    EXPECT_EQ(Contents(outside), "not a chunk");
    // Nothing is left beside the folder but what the test wrote.
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
      EXPECT_EQ(entry.path().filename().string().find(".out"), std::string::npos) << entry.path();
  }
}

// Splits of two tables into one folder at the same time: the folder holds
// all of one of them after both, never a mixture.
TEST_F(TableSplitTest, TwoSplitsIntoOneFolderNeverMix) {
  // Ten plates of prefix A and sixteen of prefix B, one per chunk, so the number of files alone
  // tells which split the folder holds.
  const std::string first = Write("first.csv", GoodTable(10, "A"));
  const std::string second = Write("second.csv", GoodTable(16, "B"));
  const std::filesystem::path out = dir_ / "out";
  // Several rounds, since how the two threads interleave differs from run to run.
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    std::string faults;
    std::mutex lock;
    // Both threads may fail, so faults are appended under the mutex.
    const auto split = [&](const std::string& table) {
      try {
        SplitTable(table, {}, 1, out.string());
      } catch (const std::exception& e) {
        const std::lock_guard<std::mutex> hold(lock);
        faults += e.what();
      }
    };
    std::thread a(split, first);
    std::thread b(split, second);
    a.join();
    b.join();
    EXPECT_EQ(faults, "");
    const std::vector<std::string> names = Listing(out);
    // Any count other than 10 or 16 means the chunks of both splits are mixed together.
    ASSERT_TRUE(names.size() == 10 || names.size() == 16) << names.size();
    const std::string other = names.size() == 10 ? "B" : "A";
    for (const std::string& name : names)
      EXPECT_EQ(Contents(out / name).find("\n" + other), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace milvastrin
