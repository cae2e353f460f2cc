// Queries by example (F8) and new cards (F6) in the lists, Querymatch and
// Getfzp, and the edition difference of the list rows.
#include "listtest.h"

#include "screen/scrtest.h"
#include "support/edition.h"
#include "support/exit_capture.h"
#include "../table/tabletest.h"

using namespace listtest;

namespace {

constexpr int kTop = 2, kLeft = 10, kBottom = 20, kRight = 70;

struct Queries : ListTest {};
using QueriesEditions = Queries;  // what differs between the editions

struct Query {
  const char* fields;
  const char* keys;
  int chosen;  // CODE, 0 for none
  int tones;
};

TEST_F(Queries, F8Matches) {
  const Query cases[] = {
      // "%" finds the text anywhere, letter case not counting.
      {"NAME+CODE", "F8 \"%ван\" F8 ENTER", 9, 0},
      {"NAME+CODE", "F8 \"%ван\" F8 DOWN ENTER", 10, 0},
      {"NAME+CODE", "F8 \"%ван\" F8 DOWN DOWN ENTER", 19, 0},
      // Without "%" the value begins the field.
      {"NAME+CODE", "F8 \"ив\" F8 DOWN ENTER", 10, 0},
      {"NAME+CODE", "F8 \"ив 01\" F8 ENTER", 9, 0},  // up to the first blank
      {"NAME+CODE", "F8 \"ван\" F8 ENTER ESC", 0, 2},  // no match: message, Enter only tones
      {"NAME+CODE", "F8 \"ван\" F8 DOWN ESC", 0, 2},
      // Numbers stand right-aligned; the prefix is tested without the blanks.
      {"NAME+QTY", "F8 DOWN \"21\" F8 ENTER", 3, 0},
      {"NAME+QTY", "F8 DOWN \"21\" F8 DOWN ENTER", 30, 0},
      // Esc (the first one takes the typing back) leaves without a query.
      {"NAME+CODE", "DOWN F8 \"%ван\" ESC ESC ENTER", 2, 0},
      // A query stays in force for the moves and pages of the list.
      {"NAME+CODE", "F8 \"%ИВАН\" F8 PGDOWN ENTER", 9 + 10 * 8, 0},
      {"NAME+CODE", "F8 \"%ИВАН\" F8 PGDOWN PGUP ENTER", 9, 0},
      {"NAME+CODE", "F8 \"%ИВАН\" F8 UP ENTER", 9, 1},
  };
  for (const Query& c : cases) {
    SCOPED_TRACE(c.keys);
    M_AFREE(&Queryvalues);
    open_ref();
    spk_clear_log();
    keys(c.keys);
    int r = Sellist(kTop, kLeft, kBottom, kRight, c.fields, nullptr, 0, nullptr, nullptr, 0);
    EXPECT_EQ(r, c.chosen ? 1 : 0);
    if (c.chosen) {
      EXPECT_EQ(field("CODE"), code_of(c.chosen));
    }
    EXPECT_EQ(tones(), c.tones);
    EXPECT_EQ(Formmode, 1);
    close_all();
  }
}

TEST_F(Queries, NoMatchShowsTheMessageAndAnEmptyArea) {
  scrtest::Snapshot s = scrtest::when_keys_run_out([&] {
    open_ref();
    keys("F8 \"ван\" F8");
    Sellist(kTop, kLeft, kBottom, kRight, "NAME+CODE", nullptr, 0, nullptr, nullptr, 0);
  });
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(s.text(23, 0, 26), "Нет записей по запросу !!!");
  EXPECT_EQ(s.text(kTop + 1, kLeft + 1, 20), std::string(20, ' '));
}

// Query values grow with the widest list: the third field of a later list
// gets a value of its own.
TEST_F(Queries, ValuesGrowWithTheWidestList) {
  open_ref();
  keys("F8 \"Жу\" F8 ESC");
  Sellist(kTop, kLeft, kBottom, kRight, "NAME", nullptr, 0, nullptr, nullptr, 0);
  ASSERT_EQ(M_ALEN(Queryvalues), 1);
  keys("F8 DOWN DOWN \"0017\" F8 ENTER");
  EXPECT_EQ(Sellist(kTop, kLeft, kBottom, kRight, "NAME+QTY+CODE", nullptr, 0, nullptr, nullptr, 0), 1);
  EXPECT_EQ(field("CODE"), "0017");  // Жуков 017: the kept NAME value holds too
  ASSERT_EQ(M_ALEN(Queryvalues), 3);
  EXPECT_EQ(std::strlen(Queryvalues[2]), 5u);
  EXPECT_EQ(std::string(Queryvalues[3]), "0017");
}

// With a row-number column the query form gets the field headers only.
TEST_F(Queries, CaptionsWithoutTheNumberHeader) {
  scrtest::Snapshot s = scrtest::when_keys_run_out([&] {
    open_ref();
    keys("F8");
    Sellist(kTop, kLeft, kBottom, kRight, "*4+NAME+CODE", nullptr, 0, "N;Имя;Код", nullptr, 0);
  });
  ASSERT_TRUE(s.ok);
  // Two rows, centred: top (22 - 2) / 2 = 10, captions from column left + 1.
  int left = (79 - (3 + 20 + 3)) / 2;
  EXPECT_EQ(s.ch(10, left), 0xC9);
  EXPECT_EQ(s.text(11, left + 1, 3), "Имя");
  EXPECT_EQ(s.text(12, left + 1, 3), "Код");
  EXPECT_NE(s.text(24, 0, 80).find("выполнить запрос"), std::string::npos);

  // Without headers the table's captions, padded to the longest.
  s = scrtest::when_keys_run_out([&] {
    open_ref();
    keys("F8");
    Sellist(kTop, kLeft, kBottom, kRight, "CODE+NAME", nullptr, 0, nullptr, nullptr, 0);
  });
  ASSERT_TRUE(s.ok);
  left = (79 - (8 + 20 + 3)) / 2;
  EXPECT_EQ(s.text(11, left + 1, 10), "Код      " + std::string(" "));
  EXPECT_EQ(s.text(12, left + 1, 8), "Название");
}

// A list opened while the form executes a query shows every record and
// gives the form its mode back.
TEST_F(Queries, ListStartsInViewMode) {
  open_ref();
  M_AADD(&Queryvalues, "%zzz");
  Formmode = FM_FOUND;
  keys("DOWN ENTER");
  EXPECT_EQ(Sellist(kTop, kLeft, kBottom, kRight, "NAME+CODE", nullptr, 0, nullptr, nullptr, 0), 1);
  EXPECT_EQ(field("CODE"), "0002");
  EXPECT_EQ(Formmode, 3);
  EXPECT_EQ(Querymatch(nullptr), 1);  // no fields: nothing to hold against
  Marr f = nullptr;
  M_AADD(&f, "NAME");
  EXPECT_EQ(Querymatch(f), 0);
  Formmode = FM_VIEW;
  EXPECT_EQ(Querymatch(f), 1);
  M_AFREE(&f);
}

TEST_F(Queries, Getfzp) {
  open_ref();
  EXPECT_EQ(Getfzp("", 0), nullptr);
  M_AADD(&Queryvalues, "a");
  M_AADD(&Queryvalues, "b");
  M_AADD(&Queryvalues, "c");
  EXPECT_STREQ(Getfzp("", 0), "a");
  EXPECT_STREQ(Getfzp(nullptr, 3), "c");
  EXPECT_EQ(Getfzp("", 4), nullptr);
  EXPECT_STREQ(Getfzp("name", 0), "b");  // the table's second field
  CapturedExit r = capture_exit([] { Getfzp("NOSUCH", 0); });
  EXPECT_EQ(r.status, 3);
  EXPECT_TRUE(tabletest::said(r, "Getfzp - Нет поля с указанным именем : NOSUCH"));
}

struct Card {
  const char* desc;  // the table, "" for ref
  const char* keys;
  int added;
};

// F6: a card of the captioned fields; F2 appends what was typed.
TEST_F(Queries, NewCards) {
  const Card cases[] = {
      {"", "F6 \"0301\" DOWN \"Новиков\" F2 ENTER", 1},
      {"", "F6 \"0301\" ESC ESC ESC", 0},
      {"", "F6 \"0301\" SHIFT+F10 ESC", 0},
      {"", "F6 F2 ESC", 0},  // nothing typed: no record
      {"", "F6 DOWN DOWN DOWN UP UP UP \"0777\" F2 ENTER", 1},
      {"CODE,,C,4;NAME,,C,20", "F6 SPACE ESC", 0},  // no captions: a message box
  };
  for (const Card& c : cases) {
    SCOPED_TRACE(c.keys);
    if (*c.desc) {
      make_table("bare", c.desc, {{"0001", "Один"}});
      Dbfuse("bare", nullptr, nullptr, 0);
    } else {
      open_ref();
    }
    std::int32_t before = Dbfreccount();
    spk_clear_log();
    keys(c.keys);
    int r = Sellist(kTop, kLeft, kBottom, kRight, "CODE+NAME", nullptr, 0, nullptr, nullptr, 0);
    EXPECT_EQ(Dbfreccount(), before + c.added);
    if (c.added) {
      EXPECT_EQ(r, 1);
      EXPECT_EQ(Dbfrecno(), before + 1);  // the new record is the choice
    }
    EXPECT_EQ(headless_pending(), 0);
    close_all();
  }
  // What the card wrote, as an outside reader sees it.
  std::vector<std::string> recs = tabletest::dbfread_records("ref.dbf");
  ASSERT_EQ(recs.size(), std::size_t(kRecords + 2));
  EXPECT_EQ(recs[kRecords], "0301|" + std::string("Новиков") + std::string(13, ' ') + "|     ");
  EXPECT_EQ(recs[kRecords + 1].substr(0, 5), "0777|");
  EXPECT_EQ(recs[0], "0001|" + name_of(1) + std::string(20 - name_of(1).size(), ' ') + "|    7");
}

// The card: captions padded to the longest, the values beside them, its
// hint line.
TEST_F(Queries, CardLayout) {
  scrtest::Snapshot s = scrtest::when_keys_run_out([&] {
    open_ref();
    keys("F6 \"12\"");
    Sellist(kTop, kLeft, kBottom, kRight, "CODE+NAME", nullptr, 0, nullptr, nullptr, 0);
  });
  ASSERT_TRUE(s.ok);
  // Three rows from (22 - 3) / 2 = 9; captions 10 wide, values up to 20.
  int left = (79 - (10 + 20 + 3)) / 2;
  EXPECT_EQ(s.ch(9, left), 0xC9);
  EXPECT_EQ(s.ch(13, left), 0xC8);
  EXPECT_EQ(s.text(10, left + 1, 16), "Код        12   ");
  EXPECT_EQ(s.text(12, left + 1, 10), "Количество");
  EXPECT_EQ(s.attr(10, left + 1), 0x71);   // С/Б
  EXPECT_EQ(s.attr(11, left + 12), 0x70);  // Ч/Б
  EXPECT_NE(s.text(24, 0, 80).find("F2 - запись"), std::string::npos);
}

// The new record shows in the last rows; a shrunk box grows by a row.
TEST_F(Queries, NewCardGrowsTheBox) {
  close_all();
  make_table("few", kRefDesc, reference_records(3));
  scrtest::Snapshot s = scrtest::when_keys_run_out([&] {
    Dbfuse("few", "fewcode", "CODE", 0);
    keys("F6 \"0004\" F2");
    Sellist(kTop, kLeft, kBottom, kRight, "CODE+NAME", nullptr, 0, nullptr, nullptr, 0);
  });
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(s.ch(kTop + 5, kLeft), 0xC0);
  EXPECT_EQ(s.text(kTop + 4, kLeft + 1, 4), "0004");
  EXPECT_EQ(s.attr(kTop + 4, kLeft + 1), 0x74);
}

// In flatin every value is cut to the room of the last column; flatout
// writes them whole.
TEST_F(QueriesEditions, RowsCut) {
  scrtest::Snapshot s = scrtest::when_keys_run_out([&] {
    open_ref();
    Sellist(kTop, kLeft, kBottom, 40, "NAME+CODE", nullptr, 0, nullptr, nullptr, 0);
  });
  ASSERT_TRUE(s.ok);
  std::string row = s.text(kTop + 1, kLeft + 1, 29);
  if (edition() == Edition::flatin) {
    // 29 inner columns less NAME's 20 and a blank: 8 for every value.
    EXPECT_EQ(row, "Абрамов  0001" + std::string(16, ' '));
  } else {
    EXPECT_EQ(row, name_of(1) + std::string(20 - name_of(1).size(), ' ') + " 0001    ");
  }
}

// The plain flag drops F6 and F8 (and the hint line); Sellistn's flag only
// the hint line.
TEST_F(Queries, PlainListsIgnoreF6AndF8) {
  open_ref();
  keys("F8 F6 DOWN ENTER");
  EXPECT_EQ(Sellist(kTop, kLeft, kBottom, kRight, "CODE+NAME", nullptr, 1, nullptr, nullptr, 0), 1);
  EXPECT_EQ(field("CODE"), "0002");
  EXPECT_EQ(Queryvalues, nullptr);
  keys("F8 \"%ИВАН\" F8 ENTER");
  EXPECT_EQ(Sellistn(kTop, kLeft, kBottom, kRight, "NAME+CODE", nullptr, 1, nullptr, nullptr), 9);
  EXPECT_EQ(cells(24, 0, 80), std::string(80, '\0'));
}

// The first record of an empty table, added from its empty list.
TEST_F(Queries, NewCardOnAnEmptyList) {
  close_all();
  make_table("none", kRefDesc, {});
  Dbfuse("none", nullptr, nullptr, 0);
  keys("F6 \"0001\" F2 ENTER");
  EXPECT_EQ(Sellist(kTop, kLeft, kBottom, kRight, "CODE+NAME", nullptr, 0, nullptr, nullptr, 0), 1);
  EXPECT_EQ(Dbfreccount(), 1);
  EXPECT_EQ(field("CODE"), "0001");
}

// A query form of more fields than rows scrolls, with its marks.
TEST_F(Queries, LongQueryFormScrolls) {
  close_all();
  std::string desc, fields;
  for (int i = 1; i <= 25; i++) {
    std::string n = "F" + std::to_string(100 + i).substr(1);
    desc += n + ",Поле " + std::to_string(i) + ",C,3;";
    fields += (i > 1 ? "+" : "") + n;
  }
  std::vector<std::string> rec;
  for (int i = 1; i <= 25; i++) rec.push_back(std::to_string(i));
  make_table("wide", desc.c_str(), {rec, std::vector<std::string>(25, "x")});
  std::string down;
  for (int i = 0; i < 22; i++) down += "DOWN ";
  scrtest::Snapshot s = scrtest::when_keys_run_out([&] {
    Dbfuse("wide", nullptr, nullptr, 0);
    keys("F8 " + down);
    Sellist(kTop, kLeft, kBottom, kRight, fields.c_str(), nullptr, 0, nullptr, nullptr, 0);
  });
  ASSERT_TRUE(s.ok);
  // Box 1-21, 19 rows; the caption of field 23 on the last row, marks both ways.
  int left = (79 - (7 + 3 + 3)) / 2, mark = left + 1 + 7 + 1 + 3;
  EXPECT_EQ(s.ch(1, left), 0xC9);
  EXPECT_EQ(s.text(20, left + 1, 7), "Поле 23");
  EXPECT_EQ(s.text(2, left + 1, 7), "Поле 5 ");
  EXPECT_EQ(s.ch(2, mark), 0x18);
  EXPECT_EQ(s.ch(20, mark), 0x19);

  Dbfuse("wide", nullptr, nullptr, 0);
  keys("F8 " + down + "DOWN DOWN DOWN \"x\" F8 ENTER");
  EXPECT_EQ(Sellist(kTop, kLeft, kBottom, kRight, fields.c_str(), nullptr, 0, nullptr, nullptr, 0), 1);
  EXPECT_EQ(Dbfrecno(), 2);
  EXPECT_EQ(tones(), 1);  // Down on the last field
}

}  // namespace
