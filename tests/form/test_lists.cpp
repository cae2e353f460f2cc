// Sellist and Sellistn driven by key scripts over a reference table of
// 300 records: moves, pages, ends, row numbers, letters, box geometry.
#include "listtest.h"

#include "screen/scrtest.h"

using namespace listtest;

namespace {

// The box used throughout: rows 2-20, so 17 list rows without headers.
constexpr int kTop = 2, kLeft = 10, kBottom = 20, kRight = 70, kRows = 17;

struct Move {
  const char* fields;
  const char* start;  // null: the current record (the top)
  const char* keys;
  int chosen;         // the CODE chosen, 0 for none
  int tones;
};

struct Lists : ListTest {};

TEST_F(Lists, SellistMovesPagesAndEnds) {
  const Move cases[] = {
      {"CODE+NAME", nullptr, "ENTER", 1, 0},
      {"CODE+NAME", nullptr, "DOWN DOWN ENTER", 3, 0},
      {"CODE+NAME", nullptr, "UP ENTER", 1, 1},
      {"CODE+NAME", nullptr, "PGUP ENTER", 1, 1},
      {"CODE+NAME", nullptr, "PGDOWN ENTER", kRows, 0},
      {"CODE+NAME", nullptr, "PGDOWN PGDOWN ENTER", 2 * kRows - 1, 0},
      {"CODE+NAME", nullptr, "DOWN PGDOWN PGUP ENTER", 1, 0},
      {"CODE+NAME", nullptr, "PGDOWN DOWN PGUP ENTER", 1, 0},
      {"CODE+NAME", nullptr, "ESC", 0, 0},
      {"CODE+NAME", nullptr, "DOWN SHIFT+F10", 0, 0},
      // Scrolling past the last row and back above the first.
      {"CODE+NAME", nullptr, "DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN "
                             "DOWN DOWN ENTER", 20, 0},
      // By a seek: the last page is shown full, the match where it falls.
      {"CODE+NAME", "CODE=0300", "ENTER", 300, 0},
      {"CODE+NAME", "CODE=0300", "DOWN ENTER", 300, 1},
      {"CODE+NAME", "CODE=0300", "DOWN PGDOWN ENTER", 300, 2},
      {"CODE+NAME", "CODE=0299", "DOWN DOWN ENTER", 300, 1},
      {"CODE+NAME", "CODE=0290", "PGUP ENTER", 300 - 2 * kRows + 2, 0},
      {"CODE+NAME", "CODE=0150", "UP ENTER", 149, 0},
      {"CODE+NAME", "CODE=9999", "ENTER", 1, 0},  // not found: the top
      {"CODE+NAME", "CODE", "ENTER", 1, 0},       // no "=": not positioned
      // By a scan: a row-number column, or a field the index does not lead with.
      {"*4+CODE+NAME", "CODE=0150", "DOWN ENTER", 151, 0},
      {"*4+CODE+NAME", "CODE=0010", "UP ENTER", 9, 0},
      {"NAME+CODE", "NAME=Зуев 018", "ENTER", 18, 0},
      {"CODE+QTY", "QTY=70", "ENTER", 10, 0},  // numbers compare as numbers
  };
  for (const Move& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " from " + (c.start ? c.start : "the top"));
    open_ref();
    spk_clear_log();
    keys(c.keys);
    int r = Sellist(kTop, kLeft, kBottom, kRight, c.fields, c.start, 0, nullptr, nullptr, 0);
    EXPECT_EQ(r, c.chosen ? 1 : 0);
    if (c.chosen) {
      EXPECT_EQ(field("CODE"), code_of(c.chosen));
    }
    EXPECT_EQ(tones(), c.tones);
    EXPECT_EQ(headless_pending(), 0);
    close_all();
  }
}

TEST_F(Lists, SellistnDigitsLettersAndStartRecord) {
  const Move cases[] = {
      {"NAME+CODE", nullptr, "\"2\" \"2\" ENTER", 3, 0},
      {"NAME+CODE", nullptr, "\"3\" \"9\" ENTER", 1, 0},
      {"NAME+CODE", nullptr, "\"8\" ENTER", 1, 1},
      {"NAME+CODE", "17", "ENTER", 17, 0},
      {"NAME+CODE", "0", "ENTER", 1, 0},
      {"NAME+CODE", "999", "ENTER", 1, 0},  // past the last record: the top
      {"NAME+CODE", "300", "DOWN ENTER", 300, 1},
      {"NAME+CODE", nullptr, "ESC", 0, 0},
  };
  for (const Move& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " from " + (c.start ? c.start : "the top"));
    open_ref();
    spk_clear_log();
    keys(c.keys);
    std::int32_t r = Sellistn(kTop, kLeft, kBottom, kRight, c.fields, c.start, 0, nullptr, nullptr);
    EXPECT_EQ(r, c.chosen);  // CODE i is record i
    EXPECT_EQ(tones(), c.tones);
    close_all();
  }
}

// The letter keys seek the upper-cased letter in the controlling index.
TEST_F(Lists, SellistnLetterSearch) {
  struct Case {
    bool byname, index;
    const char* keys;
    std::int32_t chosen;
    bool message;
  } cases[] = {
      {true, true, "\"и\" ENTER", 10, false},     // ИВАНЕНКО 010 comes before Иванов
      {true, true, "\"И\" DOWN ENTER", 20, false},
      {true, true, "\"ж\" ENTER", 7, false},
      {true, true, "\"щ\" ENTER", 1, true},       // no key begins with Щ
      {true, true, "DOWN \"щ\" ENTER", 11, true}, // and the list stays where it was
      {true, true, "\"x\" ENTER", 1, false},      // Latin letters do nothing
      {false, false, "\"и\" ENTER", 1, false},    // no index: nothing to seek in
      {false, true, "\"и\" ENTER", 1, false},     // a placeholder index neither
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    if (c.byname) open_ref(true);
    else Dbfuse("ref", c.index ? "0" : nullptr, c.index ? "0" : nullptr, 0);
    spk_clear_log();
    keys(c.keys);
    EXPECT_EQ(Sellistn(kTop, kLeft, kBottom, kRight, "NAME+CODE", nullptr, 0, nullptr, nullptr), c.chosen);
    EXPECT_EQ(tones(), c.message ? 1 : 0);
    close_all();
  }
}

// The screen while the list waits for its next key.
scrtest::Snapshot list_screen(const char* fields, const char* headers, const char* script, int bottom = kBottom,
                              int records = kRecords, const char* title = nullptr) {
  return scrtest::when_keys_run_out([&] {
    if (records != kRecords) {
      close_all();
      make_table("few", kRefDesc, reference_records(records));
      Dbfuse("few", "fewcode", "CODE", 0);
    } else {
      ListTest::open_ref();
    }
    keys(script);
    Sellist(kTop, kLeft, bottom, kRight, fields, nullptr, 0, headers, title, 0);
  });
}

TEST_F(Lists, BoxShrinksToTheRecords) {
  struct Case {
    int records;
    const char* headers;
    int bottom;  // of the frame
    bool marks;
  } cases[] = {
      {3, nullptr, kTop + 4, false},
      {3, "Код;Имя", kTop + 6, false},
      {0, nullptr, kTop + 1, false},
      {kRecords, nullptr, kBottom, true},
      {kRecords, "Код;Имя", 22, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.records) + (c.headers ? " with headers" : ""));
    scrtest::Snapshot s = list_screen("CODE+NAME", c.headers, "", kBottom, c.records);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.ch(kTop, kLeft), 0xDA);
    EXPECT_EQ(s.ch(c.bottom, kLeft), 0xC0);
    EXPECT_NE(s.ch(c.bottom + 1, kLeft), 0xB3);
    EXPECT_EQ(s.ch(kTop + 1, kRight) == 0x18, c.marks);
    EXPECT_EQ(s.ch(c.bottom - 1, kRight) == 0x19, c.marks);
    if (c.headers) {
      EXPECT_EQ(s.text(kTop + 1, kLeft + 1, 8), "Код Имя ");
      EXPECT_EQ(s.text(kTop + 2, kLeft + 1, 8), "\xC4\xC4\xC4 \xC4\xC4\xC4 ");
    }
  }
}

TEST_F(Lists, RowNumbersFollowTheMoves) {
  // *4: four-wide numbers, a blank, then the fields in their order.
  scrtest::Snapshot s = list_screen("*4+NAME+CODE", nullptr, "DOWN DOWN");
  ASSERT_TRUE(s.ok);
  int first = kTop + 1;
  EXPECT_EQ(s.text(first, kLeft + 1, 30), "   1 " + name_of(1) + std::string(20 - name_of(1).size(), ' ') + " 0001");
  EXPECT_EQ(s.text(first + 2, kLeft + 1, 5), "   3 ");
  unsigned char high = s.attr(first + 2, kLeft + 1), plain = s.attr(first + 1, kLeft + 1);
  EXPECT_EQ(high, 0x74);   // К/Б
  EXPECT_EQ(plain, 0x17);  // Б/С
  EXPECT_EQ(s.attr(first, kLeft + 1), plain);

  // Past the last row the block scrolls: row 1 shows the second record.
  std::string down(kRows * 5, ' ');
  for (int i = 0; i < kRows; i++) down.replace(std::size_t(i) * 5, 5, "DOWN ");
  s = list_screen("*4+NAME+CODE", nullptr, down.c_str());
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(s.text(first, kLeft + 1, 5), "   2 ");
  EXPECT_EQ(s.text(first + kRows - 1, kLeft + 1, 5), "  18 ");
  EXPECT_EQ(s.attr(first + kRows - 1, kLeft + 1), 0x74);
  EXPECT_EQ(s.attr(first + kRows - 2, kLeft + 1), 0x17);

  // A page on: numbers go on from the last row's record.
  s = list_screen("*4+NAME+CODE", nullptr, "PGDOWN PGDOWN");
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(s.text(first, kLeft + 1, 5), "  33 ");
  // A page back ends with the old first row; at the top the numbers restart.
  s = list_screen("*4+NAME+CODE", nullptr, "PGDOWN PGDOWN PGUP");
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(s.text(first, kLeft + 1, 5), "  17 ");
  EXPECT_EQ(s.text(first + kRows - 1, kLeft + 1, 5), "  33 ");
  s = list_screen("*4+NAME+CODE", nullptr, "PGDOWN PGDOWN PGUP PGUP");
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(s.text(first, kLeft + 1, 5), "   1 ");
}

TEST_F(Lists, TitleHintAndRestoredScreen) {
  scrtest::Snapshot s = list_screen("CODE+NAME", nullptr, "", kBottom, kRecords, "Справочник");
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(s.text(kTop, kLeft + 2, 10), "Справочник");
  EXPECT_NE(s.text(24, 0, 80).find("выбор"), std::string::npos);

  scrtest::pattern();
  std::string before = scrtest::screen_bytes();
  setcolor("Ж/К");
  std::string colours = setcolor("");
  open_ref();
  Formmode = FM_QUERY;
  keys("DOWN ESC");
  Sellist(kTop, kLeft, kBottom, kRight, "CODE+NAME", nullptr, 0, nullptr, nullptr, 0);
  EXPECT_EQ(scrtest::first_diff(scrtest::screen_bytes(), before), -1);
  EXPECT_EQ(std::string(setcolor("")), colours);
  EXPECT_EQ(Formmode, 2);

  // The keep flag leaves the list drawn.
  keys("ESC");
  Sellist(kTop, kLeft, kBottom, kRight, "CODE+NAME", nullptr, 0, nullptr, nullptr, 1);
  EXPECT_EQ(vid_ch(kTop, kLeft), 0xDA);
}

TEST_F(Lists, EmptyTableOnlySoundsTheToneOnEnter) {
  make_table("none", kRefDesc, {});
  Dbfuse("none", nullptr, nullptr, 0);
  keys("ENTER DOWN PGDOWN ESC");
  EXPECT_EQ(Sellist(kTop, kLeft, kBottom, kRight, "CODE+NAME", nullptr, 0, nullptr, nullptr, 0), 0);
  EXPECT_EQ(tones(), 3);
  spk_clear_log();
  keys("ENTER ESC");
  EXPECT_EQ(Sellistn(kTop, kLeft, kBottom, kRight, "CODE+NAME", nullptr, 0, nullptr, nullptr), 0);
  EXPECT_EQ(tones(), 1);
}

// Moving by one row reads only the records involved, not the page: the
// records a filter routine is asked about are counted.
int visits = 0;
int counting_filter(const char*) {
  visits++;
  return 1;
}

TEST_F(Lists, OneRowMoveReadsNoPage) {
  auto visits_for = [](const char* script) {
    open_ref();
    Dbfuserfilter = counting_filter;
    Dbffilter("*");
    keys(script);
    visits = 0;
    Sellist(kTop, kLeft, kBottom, kRight, "CODE+NAME", nullptr, 0, nullptr, nullptr, 0);
    int n = visits;
    Dbfuserfilter = Dbfacceptall;
    close_all();
    return n;
  };
  int none = visits_for("ENTER");
  int moves = visits_for("DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN UP UP UP UP UP UP UP UP UP UP ENTER");
  EXPECT_GT(none, kRows - 1);          // the first page
  EXPECT_LE(moves - none, 20 * 2);     // a record or two per move
}

}  // namespace
