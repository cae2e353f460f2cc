// Tables this engine writes, as independent readers see them: every byte
// of every field, deleted records apart, for the field forms we create.
#include "tabletest.h"

using namespace tabletest;

namespace {

struct OracleTest : TableTest {};

// Appends one record from values in field order; "*" first marks it deleted.
void add(std::vector<std::string> values, bool deleted = false) {
  Dbfblank();
  for (std::size_t i = 0; i < values.size(); i++) Putfld("", static_cast<int>(i) + 1, values[i].c_str());
  Dbfappend();
  if (deleted) Dbfdel();
}

std::string pad(std::string s, std::size_t n) { return s + std::string(n - s.size(), ' '); }

// No captions here: python-dbf reads the caption bytes as field flags.
TEST_F(OracleTest, EveryFieldFormReadsBack) {
  Dbf_creat("forms", "NOTE,,C,300;SUMMA,,N,12,2;BORN,,D;FLAG,,C,1;TINY,,N,3,2;CODE,,N,5");
  Dbfuse("forms", nullptr, nullptr, 0);
  std::string note(300, 'ж');
  note.replace(0, 14, "Длинный текст:");
  add({note, "    -1234.50", "20240229", "Я", "-.5", "  123"});
  add({"Удалённая", "0.01", "19991231", "x", "0.5", "7"}, true);
  add({"", "", "", "", "", ""});
  add({"Последняя", "999999999.99", "20000101", " ", ".25", "-9999"});
  Dbf_close(nullptr);

  std::vector<std::string> dump = lines(oracle("dbfread_dump.py", "forms.dbf"));
  ASSERT_FALSE(dump.empty());
  EXPECT_EQ(dump[0], "FIELDS NOTE:C:300:0 SUMMA:N:12:2 BORN:D:8:0 FLAG:C:1:0 TINY:N:3:2 CODE:N:5:0");
  EXPECT_EQ(dbfread_records("forms.dbf"),
            (std::vector<std::string>{
                note + "|    -1234.50|20240229|Я|-.5|  123",
                std::string(300, ' ') + "|" + std::string(12, ' ') + "|        | |   |     ",
                pad("Последняя", 300) + "|999999999.99|20000101| |.25|-9999",
            }));
  EXPECT_EQ(dbfread_records("forms.dbf", 'D'),
            (std::vector<std::string>{pad("Удалённая", 300) + "|0.01        |19991231|x|0.5|7    "}));

  // python-dbf reads character fields over 255 (the length's high byte in
  // the decimals byte) only when told that the table keeps them so.
  EXPECT_EQ(lines(oracle("pydbf_dump.py", "forms.dbf", nullptr, "clp")),
            (std::vector<std::string>{
                "  " + note + "|-1234.5|2024-02-29|Я|-0.5|123",
                "* " + pad("Удалённая", 300) + "|0.01|1999-12-31|x|0.5|7",
                "  " + std::string(300, ' ') + "||| ||",
                "  " + pad("Последняя", 300) + "|999999999.99|2000-01-01| |0.25|-9999",
            }));
}

// An empty table of ours is an empty table to them, and what they append
// to it we read.
TEST_F(OracleTest, EmptyTableBothWays) {
  Dbf_creat("e", "NAME,,C,8;QTY,,N,6,1;DAY,,D");
  EXPECT_EQ(lines(oracle("dbfread_dump.py", "e.dbf")),
            (std::vector<std::string>{"FIELDS NAME:C:8:0 QTY:N:6:1 DAY:D:8:0"}));
  EXPECT_EQ(lines(oracle("pydbf_dump.py", "e.dbf")), std::vector<std::string>{});
  Dbfuse("e", nullptr, nullptr, 0);
  Dbfpack();  // nothing to remove: still header and end byte
  Dbf_close(nullptr);
  EXPECT_EQ(slurp("e.dbf").size(), 32u * 4 + 2 + 1);
  EXPECT_EQ(lines(oracle("pydbf_dump.py", "e.dbf")), std::vector<std::string>{});

  int st = -1;
  testutil::run(std::string("printf 'Щука|12.5|20230304\\n' | ") + testutil::python() + " " +
                    testutil::tool("pydbf_append.py") + " e.dbf",
                &st);
  ASSERT_EQ(st, 0);
  Dbfuse("e", nullptr, nullptr, 0);
  EXPECT_EQ(walk(), (std::vector<std::string>{"Щука    |  12.5|20230304"}));
}

// Inserting and packing keep what the readers list, in order.
TEST_F(OracleTest, InsertAndPackAsTheReadersSeeThem) {
  Dbf_creat("ip", "K,,C,6;V,,N,4");
  Dbfuse("ip", nullptr, nullptr, 0);
  for (int i = 1; i <= 6; i++) add({"R" + std::to_string(i), std::to_string(i)}, i % 3 == 0);
  Dbfblank();
  Putfld("K", 0, "НОВАЯ");
  Dbfinsert(2);
  Dbf_close(nullptr);
  std::vector<std::string> live = {"R1    |1   ", "НОВАЯ |    ", "R2    |2   ", "R4    |4   ", "R5    |5   "};
  EXPECT_EQ(dbfread_records("ip.dbf"), live);
  EXPECT_EQ(dbfread_records("ip.dbf", 'D'), (std::vector<std::string>{"R3    |3   ", "R6    |6   "}));
  Dbfuse("ip", nullptr, nullptr, 0);
  Dbfpack();
  Dbf_close(nullptr);
  EXPECT_EQ(dbfread_records("ip.dbf"), live);
  EXPECT_TRUE(dbfread_records("ip.dbf", 'D').empty());
  EXPECT_EQ(lines(oracle("pydbf_dump.py", "ip.dbf")),
            (std::vector<std::string>{"  R1    |1", "  НОВАЯ |", "  R2    |2", "  R4    |4", "  R5    |5"}));
}

}  // namespace
