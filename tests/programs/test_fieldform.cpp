// The field-list form of both programs, driven by key scripts: what each
// key does to the description table, and what reaches the transfer.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "progtest.h"
#include "testutil.h"

using namespace progtest;

namespace {

// The description rows as python3-dbfread reads them, without the FIELDS
// line; deleted rows are gone after the pack at the form's end.
std::string rows(const std::string& table) {
  std::string d = dump(table);
  return d.substr(d.find('\n') + 1);
}

const char* kThree = "R NAME      |C|   20|   \nR CITY      |C|   15|   \nR SUMMA     |N|   10|  2\n";

}  // namespace

// flatout over a three-field table: each script edits the description made
// from the table's fields, then the rows as stored and the status.
TEST(FieldForm, FlatoutKeys) {
  struct Case {
    const char* why;
    const char* script;
    int status;
    std::string rows;
  } cases[] = {
      {"F10 accepts the rows as they are", "F10 ENTER", 0, kThree},
      {"Esc without a change leaves the form: no export", "ESC", 1, kThree},
      {"F10 right after an edit writes the edited row first", "ENTER ENTER \"30\" F10 ENTER", 0,
       "R NAME      |C|   30|   \nR CITY      |C|   15|   \nR SUMMA     |N|   10|  2\n"},
      {"moving to another row writes the edit", "ENTER ENTER \"25\" DOWN F10 ENTER", 0,
       "R NAME      |C|   25|   \nR CITY      |C|   15|   \nR SUMMA     |N|   10|  2\n"},
      {"Up on the type switches it, and leaving the row writes the switch", "ENTER UP ENTER DOWN F10 ENTER", 0,
       "R NAME      |N|   20|   \nR CITY      |C|   15|   \nR SUMMA     |N|   10|  2\n"},
      {"Down on the type switches it back and stays on the field", "ENTER DOWN DOWN ENTER DOWN F10 ENTER", 0, kThree},
      {"F9 deletes the row at once; the table is packed at the end", "DOWN F9 ESC", 1,
       "R NAME      |C|   20|   \nR SUMMA     |N|   10|  2\n"},
      {"one press of F4 adds one row, of type C, in front", "DOWN F4 ESC", 1,
       "R NAME      |C|   20|   \nR           |C|     |   \nR CITY      |C|   15|   \nR SUMMA     |N|   10|  2\n"},
      {"a width emptied on a row cannot be written: the change is dropped on Esc",
       "ENTER ENTER DELETE DELETE DELETE DELETE DELETE ENTER ESC", 1, kThree},
      {"a row added and left empty goes when the list is accepted", "DOWN F4 F10 ENTER", 0, kThree},
      {"F10 on a list whose rows are all deleted: nothing to export", "F9 F9 F9 F10", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    testutil::TempDir dir;
    make_table("t.dbf", "NAME C(20); CITY C(15); SUMMA N(10,2)", u8s(u8"Иванов|Москва|1.5\n"));
    Result r = flatout({"t.dbf"}, c.script);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(rows("flatout.dbf"), c.rows);
    EXPECT_EQ(exists("t.txt"), c.status == 0);
  }
}

// The table's own list: F9 on a row leaves its field out (the other rows
// keep theirs, by name), and the next start shows no notice, which a list
// kept from another table gets. The calculator takes the script's closing
// Esc, so the run ends at the form with its screen.
TEST(FieldForm, OwnListGoesByName) {
  testutil::TempDir dir;
  std::filesystem::copy_file(testutil::fixture("clients.dbf"), "c.dbf");
  Result r = flatout({"c.dbf"}, "DOWN F9 F10 ENTER");
  ASSERT_EQ(r.status, 0) << r.err;
  std::string text = testutil::slurp("c.txt");
  EXPECT_EQ(text.size(), 48u * (20 + 10 + 8 + 1 + 2));  // NAME, SUMMA, BORN, OK
  EXPECT_EQ(text, testutil::run(std::string(testutil::python()) + " " + testutil::tool("flat_expect.py") +
                                " c.dbf flatout.dbf"));
  struct Case {
    const char* rows;  // flatout.dbf, or null for the one left above
    bool notice;
  } cases[] = {
      {nullptr, false},
      {"NAME|C|20|0\nTOWN|C|15|0\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows ? c.rows : "kept");
    if (c.rows) make_description("flatout.dbf", c.rows);
    r = flatout({"c.dbf"}, "CTRL+K");
    ASSERT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(r.err.find(u8s(u8"не от этой таблицы")) != std::string::npos, c.notice) << r.err;
  }
}

// A type other than a Latin N or C is refused and keeps the user on the
// field, whatever key he leaves it with: the script runs out there, and
// the last screen shows the message.
TEST(FieldForm, TypeMustBeLatin) {
  testutil::TempDir dir;
  make_table("t.dbf", "NAME C(20)", "a\n");
  Result r = flatout({"t.dbf"}, u8s(u8"ENTER \"С\" ENTER F10"));
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find(u8s(u8"Тип поля должен быть N или C (латынь) !")), std::string::npos) << r.err;
  EXPECT_EQ(rows("flatout.dbf"), "R NAME      |C|   20|   \n");
  EXPECT_FALSE(exists("t.txt"));
}

// flatin's first run opens the empty description in new-record mode: rows
// typed one after another, a new row's type preset to N, make the table.
TEST(FieldForm, FlatinFirstRunFillsTheDescription) {
  struct Case {
    const char* why;
    const char* script;
    int status;
    std::string rows;
  } cases[] = {
      {"two rows, the second keeping its preset type", "\"NAME\" ENTER \"C\" ENTER \"5\" DOWN \"QTY\" ENTER ENTER \"3\" F10 ENTER",
       0, "R NAME      |C|   5|  \nR QTY       |N|   3|  \n"},
      {"Esc writes a row whose required fields are filled", "\"NAME\" ENTER \"C\" ENTER \"5\" ENTER ESC", 1,
       "R NAME      |C|   5|  \n"},
      {"a row without its width is refused on Down and dropped on Esc", "\"NAME\" DOWN ESC", 1, ""},
      {"F4 on the empty table appends a row of type C", "F4 ESC", 1, "R           |C|    |  \n"},
      {"the preset type of a row left untouched is no change: F10 accepts the rows above",
       "\"NAME\" ENTER \"C\" ENTER \"5\" DOWN \"QTY\" ENTER ENTER \"3\" DOWN ENTER F10 ENTER", 0,
       "R NAME      |C|   5|  \nR QTY       |N|   3|  \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    testutil::TempDir dir;
    testutil::spit("d.txt", "abcde123\r\nfghij 45\r\n");
    Result r = flatin({"d.txt"}, c.script);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(rows("opsdbf.dbf"), c.rows);
    if (c.status == 0) {
      EXPECT_EQ(rows("d.dbf"), "R abcde|123\nR fghij| 45\n");
    }
    EXPECT_EQ(exists("d.dbf"), c.status == 0);
  }
}

// F4 puts the new row where the current one stood and leaves the rows
// around it in view. The script then types a wrong type into the new row,
// so it runs out there and the last screen shows the block.
TEST(FieldForm, InsertedRowStaysAmongItsNeighbours) {
  const std::string name = "NAME       C     20", city = "CITY       C     15",
                    summa = "SUMMA      N     10     2", added = "           x";
  struct Case {
    const char* script;
    std::vector<std::string> block;  // screen rows 5 to 8
  } cases[] = {
      {"F4", {added, name, city, summa}},
      {"DOWN F4", {name, added, city, summa}},
      {"DOWN DOWN DOWN F4", {name, city, summa, added}},  // after the last row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    testutil::TempDir dir;
    make_table("t.dbf", "NAME C(20); CITY C(15); SUMMA N(10,2)", "a|b|1\n");
    Result r = flatout({"t.dbf"}, std::string(c.script) + " ENTER \"x\" ENTER");
    ASSERT_EQ(r.status, 3) << r.err;
    std::vector<std::string> rows;
    std::size_t at = r.err.find("the last screen:\n");
    ASSERT_NE(at, std::string::npos) << r.err;
    std::istringstream screen(r.err.substr(at + 17));
    for (std::string line; std::getline(screen, line);) rows.push_back(line.erase(line.find_last_not_of(' ') + 1));
    ASSERT_GE(rows.size(), 9u) << r.err;
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 5, rows.begin() + 9), c.block) << r.err;
  }
}
