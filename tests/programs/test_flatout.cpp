// flatout driven as a script drives it: the text it writes against the
// rule computed by the outside reader, its files, statuses and refusals.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "journaltest.h"
#include "progtest.h"
#include "support/exit_capture.h"
#include "table/dbf.h"
#include "testutil.h"

using namespace progtest;
namespace fs = std::filesystem;

namespace {

// What the export should write, from python3-dbfread's raw records.
std::string expected(const std::string& table, const std::string& key = "", const std::string& filter = "") {
  return testutil::run(std::string(testutil::python()) + " " + testutil::tool("flat_expect.py") + " " +
                       quote(table) + " flatout.dbf " + quote(key) + " " + quote(filter));
}

void copy_fixture(const std::string& name, const std::string& as) {
  fs::copy_file(testutil::fixture(name), as, fs::copy_options::overwrite_existing);
}

// Three fields; records 2 and 4 deleted; equal NAMEs for the key order;
// a negative number, a blank one and a zero.
void small_table() {
  make_table("t.dbf", "NAME C(6); CITY C(8); QTY N(8,2)",
             u8s(u8"Бета|Москва|-3.5\n"
                 u8"*Гамма|Киев|1\n"
                 u8"Альфа|Минск|\n"
                 u8"*Дельта|Тверь|2\n"
                 u8"Бета|Абакан|0\n"
                 u8"alpha|Омск|12.25\n"));
}

}  // namespace

// Record order, key order and filters: each run's text equals the rule
// computed from the raw records.
TEST(Flatout, LinesFollowTheRuleInEveryOrderAndFilter) {
  struct Case {
    const char* table;  // "clients" or "small"
    const char* rows;   // flatout.dbf rows, or null for the table's own
    std::string key, filter;
  } cases[] = {
      {"clients", nullptr, "", ""},
      {"clients", nullptr, "NAME", ""},
      {"clients", nullptr, "CITY+NAME", ""},
      {"clients", nullptr, "BORN", "SUMMA>=20000"},
      {"clients", nullptr, "0", u8s(u8"CITY=москва|RECNO<4")},
      {"clients", nullptr, "", u8s(u8"NAME{ов&SUMMA>10000")},
      {"clients", nullptr, "", "SUMMA<0"},  // nothing passes
      {"small", nullptr, "NAME", ""},
      // data, filler of 3, omitted, data: the second field is skipped
      {"small", "NAME|C|6|0\n|C|3|0\n&CITY|C|8|0\nQTY|N|8|2\n", "", ""},
      // a row with an empty name and width 0 (decimals given: not wholly
      // empty) is a data row; fillers side by side; by position
      {"small", "|C|0|1\n|C|2|0\n|C|1|0\nCITY|C|8|0\n", "", "QTY!=0"},
      // a list that names a field the table lacks goes by position
      {"small", "A|C|1|0\nB|C|1|0\n", "", ""},
      // the table's own names: each row takes the field it names
      {"small", "NAME|C|6|0\nQTY|N|8|2\n", "", ""},              // a field left out
      {"small", "QTY|N|8|2\n|C|2|0\nname|C|6|0\n", "NAME", ""},  // reordered, case aside
      {"small", "CITY|C|8|0\nCITY|C|8|0\n", "", ""},             // one field twice
      {"small", "&QTY|N|8|2\n|C|2|0\nCITY|C|8|0\n&NAME|C|6|0\n", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " key=" + c.key + " filter=" + c.filter);
    testutil::TempDir dir;
    if (std::string(c.table) == "clients")
      copy_fixture("clients.dbf", "t.dbf");
    else
      small_table();
    if (c.rows) make_description("flatout.dbf", c.rows);
    Result r = flatout({"t.dbf", c.key, c.filter}, "F10");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    std::string want = expected("t.dbf", c.key, c.filter);
    EXPECT_EQ(testutil::slurp("t.txt"), want);
    EXPECT_FALSE(exists("unload.opf"));
  }
}

TEST(Flatout, NumbersAreZeroFilledWithTheSignInPlace) {
  testutil::TempDir dir;
  make_table("n.dbf", "A N(8,2); B N(5,0)", "-3.5|\n0|7\n");
  ASSERT_EQ(flatout({"n.dbf"}, "F10").status, 0);
  EXPECT_EQ(testutil::slurp("n.txt"), "000-3.5000000\r\n00000.0000007\r\n");
}

// The description is made from the first table and kept; the form file is
// written once; unload.opf goes when the export is done.
TEST(Flatout, OwnFilesAreMadeOnceAndKept) {
  testutil::TempDir dir;
  copy_fixture("clients.dbf", "clients.dbf");
  small_table();
  testutil::spit("unload.opf", "x");
  ASSERT_EQ(flatout({"clients.dbf"}, "F10").status, 0);
  EXPECT_FALSE(exists("unload.opf"));
  EXPECT_EQ(dump("flatout.dbf"),
            "FIELDS FNAME:C:10:0 FTYP:C:1:0 FLEN:N:5:0 FPTR:N:3:0\n"
            "R NAME      |C|   20|   \nR CITY      |C|   15|   \nR SUMMA     |N|   10|  2\n"
            "R BORN      |D|    8|   \nR OK        |L|    1|   \n");
  std::string desc = testutil::slurp("flatout.dbf");
  std::string form = testutil::slurp("flatout.opf") + "\r\n; mine";
  testutil::spit("flatout.opf", form);
  // Another table: its fields are not those of the kept description, which
  // has more rows than it has fields: refused, nothing written.
  Result r = flatout({"t.dbf"}, "F10");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("flatout.dbf"), std::string::npos) << r.err;
  EXPECT_FALSE(exists("t.txt"));
  EXPECT_EQ(testutil::slurp("flatout.dbf"), desc);
  EXPECT_EQ(testutil::slurp("flatout.opf"), form);
}

// The default form description, byte for byte.
TEST(Flatout, DefaultFormFile) {
  testutil::TempDir dir;
  copy_fixture("clients.dbf", "c.dbf");
  ASSERT_EQ(flatout({"c.dbf"}, "F10").status, 0);
  std::string want = cp866(u8s(
      u8"FN:FNAME,FTYP,FLEN,FPTR\r\nFT:C,C,N,N\r\nFL:10,1,5,3\r\nFD:10,1,5,3\r\nFP:0,0,0,0\r\n"
      u8"FS:5,5,5,5\r\nFC:0,11,14,22\r\nFO:,ktyp\u040e,,,\r\nFF:,wtyp\u040e,,,\r\nF0:00110\r\n"
      u8"BMB;18;1;5;;79;\r\nBKR:F10:dokey;F4:insrec;\r\nTF:%Z;Ж/Ч+\r\n"
      u8"TF:%S;2;2;Описание выгружаемого файла\r\nTF:%Z;З/Ч\r\n"
      u8"TF:%S;4;1;Имя поля Тип Длина Дес.знаков\r\n"
      u8"TF:%H;24;1; OF-вставить ; CR-новая запись ; DR-удалить ; AC-выполнить ; ES-выход ;"));
  EXPECT_EQ(testutil::slurp("flatout.opf"), want);
  EXPECT_EQ(static_cast<unsigned char>(want[want.find("ktyp") + 4]), 246);
}

// The derived names cut at the first "." of the last component; a name
// that exists only in another letter case is found.
TEST(Flatout, DerivedNames) {
  struct Case {
    std::string on_disk, arg, text;
  } cases[] = {
      {"data/clients.dbf", "data/clients.dbf", "data/clients.txt"},
      {"DATA.dbf", "DATA.2024.DBF", "DATA.txt"},  // the argument exists as typed too
      {"CLIENTS.DBF", "clients.dbf", "clients.txt"},
      {"sub.d/x.dbf", "sub.d/x.dbf", "sub.d/x.txt"},
      {u8s(u8"тест.dbf"), u8s(u8"тест.dbf"), u8s(u8"тест.txt")},
      // a leading "." belongs to the name
      {".hidden.dbf", ".hidden.dbf", ".hidden.txt"},
      {"d/.x.dbf", "d/.x.dbf", "d/.x.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    testutil::TempDir dir;
    fs::path p = c.on_disk;
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    copy_fixture("clients.dbf", p.string());
    if (c.arg == "DATA.2024.DBF") copy_fixture("clients.dbf", "DATA.2024.DBF");
    Result r = flatout({c.arg}, "F10");
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_TRUE(exists(c.text));
  }
}

// Index order: a missing index is built and kept, one with the same
// expression is used as it is, one with another expression is left alone
// and the export builds a private one that does not outlive it.
TEST(Flatout, IndexFileIsBuiltReusedOrLeftAlone) {
  testutil::TempDir dir;
  fs::create_directory("tmp");
  std::string env = "TMPDIR=" + dir.file("tmp");
  copy_fixture("clients.dbf", "c.dbf");
  ASSERT_EQ(flatout({"c.dbf", "NAME"}, "F10", env).status, 0);
  ASSERT_TRUE(exists("c.ntx"));
  std::string byname = testutil::slurp("c.ntx");
  EXPECT_EQ(testutil::slurp("c.txt"), expected("c.dbf", "NAME"));

  ASSERT_EQ(flatout({"c.dbf", "name"}, "F10", env).status, 0);
  EXPECT_EQ(testutil::slurp("c.ntx"), byname);

  ASSERT_EQ(flatout({"c.dbf", "CITY+NAME"}, "F10", env).status, 0);
  EXPECT_EQ(testutil::slurp("c.ntx"), byname);
  EXPECT_EQ(testutil::slurp("c.txt"), expected("c.dbf", "CITY+NAME"));
  EXPECT_TRUE(listing("tmp").empty());
  EXPECT_EQ(listing(), (std::vector<std::string>{"c.dbf", "c.ntx", "c.txt", "flatout.dbf", "flatout.opf", "tmp"}));
}

// A table the user may only read exports in key order too: the index is
// built beside it, the table stays as it was, and the next run uses the
// index as current.
TEST(Flatout, ReadOnlyTableInKeyOrder) {
  testutil::TempDir dir;
  // Root writes any file: the runs go under another user then.
  std::string as = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
  if (!as.empty() && std::system("setpriv --help >/dev/null 2>&1") != 0) GTEST_SKIP() << "no setpriv";
  copy_fixture("clients.dbf", "c.dbf");
  fs::permissions(".", fs::perms::all);
  fs::permissions("c.dbf", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  std::string table = testutil::slurp("c.dbf"), index;
  for (const char* run : {"builds the index", "uses it"}) {
    SCOPED_TRACE(run);
    Result r = flatout({"c.dbf", "NAME"}, "F10", as);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testutil::slurp("c.txt"), expected("c.dbf", "NAME"));
    EXPECT_EQ(testutil::slurp("c.dbf"), table);
    if (!index.empty()) {
      EXPECT_EQ(testutil::slurp("c.ntx"), index);
    }
    index = testutil::slurp("c.ntx");
  }
}

// A table that a killed insert left with its journal pending is not
// exported: the export never writes its table, and says which journal an
// open that writes the table will finish. After such an open it exports.
TEST(Flatout, PendingOperationIsRefused) {
  testutil::TempDir dir;
  copy_fixture("clients.dbf", "c.dbf");
  if (killtest::run_killed([] {}, [] {}, -1).status == killtest::kUntraceable)
    GTEST_SKIP() << "the system does not let the test trace its child";
  ASSERT_TRUE(journaltest::leave_insert("c", 8));
  std::string table = testutil::slurp("c.dbf"), journal = testutil::slurp("c.jnl");
  for (const char* key : {"", "NAME"}) {
    SCOPED_TRACE(key);
    Result r = flatout({"c.dbf", key}, "F10");
    EXPECT_EQ(r.status, EBUSY) << r.err;
    EXPECT_NE(r.err.find(u8s(u8"журнал c.jnl: её завершит открытие таблицы в программе, которая в неё пишет")),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists("c.txt"));
    EXPECT_EQ(testutil::slurp("c.dbf"), table);
    EXPECT_EQ(testutil::slurp("c.jnl"), journal);
  }
  CapturedExit w = capture_exit([] {
    Dbfuse("c", nullptr, nullptr, 0);
    Dbf_close(nullptr);
  });
  ASSERT_EQ(w.status, 200) << w.out;
  EXPECT_FALSE(fs::exists("c.jnl"));
  Result r = flatout({"c.dbf"}, "F10");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(testutil::slurp("c.txt"), expected("c.dbf"));
  EXPECT_NE(testutil::slurp("c.txt").find("X "), std::string::npos);
}

// Descriptions that cannot be exported are refused before the text file is
// touched; the message says how to start over.
TEST(Flatout, UnexportableDescriptionsAreRefused) {
  struct Case {
    const char* rows;
    std::string says;
    bool start_over;  // the advice to start from the table's own fields
  } cases[] = {
      {"NAME|C|6|0\n|C|-2|0\n", u8s(u8"строка 2"), false},  // mended in the form
      {"NAME|C|6|0\nCITY|C|8|0\nQTY|N|8|2\n&X|C|1|0\n", "4", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    testutil::TempDir dir;
    small_table();
    make_description("flatout.dbf", c.rows);
    testutil::spit("t.txt", "old");
    Result r = flatout({"t.dbf"}, "F10");
    EXPECT_EQ(r.status, 1);
    std::string err = r.err;
    EXPECT_EQ(err.find(u8s(u8"Удалите flatout.dbf")) != std::string::npos, c.start_over) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(testutil::slurp("t.txt"), "old");
  }
}

// A failed export leaves the old text file and no temporary one; the
// fatal message goes to standard error in a scripted run.
TEST(Flatout, FailedExportLeavesTheOldText) {
  struct Case {
    const char* what;
    const char* prefix;
    bool text_is_dir;
    int status;
  } cases[] = {
      {"write fails", "trap '' XFSZ; ulimit -f 1;", false, 27},  // EFBIG past 512 bytes
      {"rename fails", "", true, 21},              // EISDIR
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testutil::TempDir dir;
    copy_fixture("clients.dbf", "c.dbf");
    if (c.text_is_dir)
      fs::create_directory("c.txt");
    else
      testutil::spit("c.txt", "old");
    Result r = flatout({"c.dbf"}, "F10", c.prefix);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("c.txt"), std::string::npos) << r.err;
    if (!c.text_is_dir) {
      EXPECT_EQ(testutil::slurp("c.txt"), "old");
    }
    EXPECT_EQ(listing(), (std::vector<std::string>{"c.dbf", "c.txt", "flatout.dbf", "flatout.opf"}));
  }
}

// Lines made in place: a line feed inside a field goes out as a line end,
// as every text-mode line feed does; a line wider than the text's buffer
// (fillers of 99999 blanks) is written whole; numbers of every width are
// zero-filled from the record's bytes.
TEST(Flatout, LinesOfEveryKindAreWrittenWhole) {
  testutil::TempDir dir;
  Dbf_creat("w", "A,,C,5;N,,N,3;M,,N,17,2");
  Dbfuse("w", nullptr, nullptr, 0);
  const char* rows[][3] = {{"a\nb", "7", "-123.45"}, {"\r\r", "", "12345678901234.5"}, {"xyz", "-1", "0"}};
  for (auto& r : rows) {
    Dbfblank();
    for (int f = 0; f < 3; f++) Putfld("", f + 1, r[f]);
    Dbfappend();
  }
  Dbf_close(nullptr);
  Result r = flatout({"w.dbf"}, "F10");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(testutil::slurp("w.txt"),
            "a\r\nb  0070000000000-123.45\r\n"
            "\r\r   000012345678901234.5\r\n"
            "xyz  0-100000000000000000\r\n");

  make_description("flatout.dbf", "A|C|5|0\n|C|99999|0\n|C|99999|0\n|C|99999|0\nN|N|3|0\n");
  r = flatout({"w.dbf"}, "F10");
  ASSERT_EQ(r.status, 0) << r.err;
  std::string blanks(3 * 99999, ' ');
  EXPECT_EQ(testutil::slurp("w.txt"),
            "a\r\nb  " + blanks + "007\r\n" + "\r\r   " + blanks + "000\r\n" + "xyz  " + blanks + "0-1\r\n");
}
