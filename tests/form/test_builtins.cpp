#include <string>
#include <utility>
#include <vector>

#include "../screen/scrtest.h"
#include "platform/clock.h"
#include "screen/keyboard.h"
#include "trgtest.h"

using trgtest::Form;
using trgtest::Trg;

namespace {

// The form every case starts from.
Form sample() {
  return Form({
      {"X", "N", 5, " 12.5"},       // 1
      {"Y", "C", 3, "abc"},         // 2
      {"Z", "N", 6, "  -2.5"},      // 3
      {"TOTAL", "N", 4, "9999"},    // 4
      {"D", "D", 8, "1/2/3   "},    // 5
      {"G", "G", 10, "1/2/3     "}, // 6
      {"S", "C", 6, "240315"},      // 7
      {"L", "C", 8, "20240315"},    // 8
      {"E", "D", 8, "  0.    "},    // 9: empty in the sense of ISZERO
      {"W", "D", 10, "15/03/24  "}, // 10
      {"H", "G", 10, "15/03/2024"}, // 11
      {"M", "C", 8, ""},            // 12
      {"P", "D", 8, "1.2.3"},       // 13
      {"Q", "D", 8, "31/4/99"},     // 14
  });
}

struct Case {
  const char* script;
  int cur;           // current field
  const char* key;   // mnemonic of the last key, or none
  int mode;
  int result, io;
  std::vector<std::pair<int, std::string>> values;  // fields expected to change
  const char* status = "";  // the status line afterwards
  int after = -1;           // current field afterwards, -1: unchanged
};

}  // namespace

TEST_F(Trg, Builtins) {
  DateTime now{2024, 3, 15, 10, 0, 0};
  clk_fix(&now);
  const Case cases[] = {
      // Field jumps.
      {"gofld", 1, nullptr, 1, -1, -1, {}},
      {"gofld nosuch", 1, nullptr, 1, 1, 1, {}},
      {"gofld total", 1, "NF", 1, 0, 0, {}, "", 4},
      {"nxtfld Y", 1, "NF", 1, 0, 0, {}, "", 2},
      {"nxtfld Y", 1, "PF", 1, 0, 0, {}},
      {"nxtfld nosuch", 1, "NF", 1, 1, 1, {}},
      {"nxtfld", 1, "CS", 1, 0, 0, {}},
      {"prvfld Y", 1, "PF", 1, 0, 0, {}, "", 2},
      {"prvfld Y", 1, "NF", 1, 0, 0, {}},
      // Emptiness.
      {"isnull", 9, nullptr, 1, 0, 1, {}},
      {"isnull", 1, nullptr, 1, 0, 0, {}},
      {"isnull e", 1, nullptr, 1, 0, 1, {}},
      {"isnull z", 9, nullptr, 1, 0, 0, {}},
      {"isnull nosuch", 1, nullptr, 1, 1, 1, {}},
      // Copies, at the target's length.
      {"dubpole X Y", 1, nullptr, 1, 0, 0, {{2, " 12"}}},
      {"dubpole y x", 1, nullptr, 1, 0, 0, {{1, "abc  "}}},
      {"dubpole y x", 1, nullptr, 2, 0, 0, {{1, "abc  "}}},  // query input: no record changed
      {"dubpole X", 1, nullptr, 1, -1, -1, {}, "dubpole: Слишком мало параметров !"},
      {"dubpole X nosuch", 1, nullptr, 1, -1, -1, {}, "dubpole: Несуществующее поле !"},
      {"dubpole nosuch X", 1, nullptr, 1, -1, -1, {}, "dubpole: Несуществующее поле !"},
      // Sums, at the target's length.
      {"summa TOTAL X Z", 1, nullptr, 1, 0, 0, {{4, "10  "}}},
      {"summa TOTAL X X X", 1, nullptr, 1, 0, 0, {{4, "37.5"}}},
      {"summa TOTAL X Y Z X X", 1, nullptr, 1, 0, 0, {{4, "35  "}}},  // no number in Y
      {"summa TOTAL X X X X X X X X X", 1, nullptr, 1, 0, 0, {{4, "112."}}},  // cut
      {"summa TOTAL", 1, nullptr, 1, 0, 0, {{4, "    "}}},
      {"summa Y X", 1, nullptr, 1, 0, 0, {{2, "12."}}},
      {"summa TOTAL X nosuch", 1, nullptr, 1, -1, -1, {}, "summa: Несуществующее поле !"},
      {"summa", 1, nullptr, 1, -1, -1, {}, "summa: Слишком мало параметров !"},
      // Dates of the current field.
      {"kdate", 5, nullptr, 1, 0, 0, {{5, "01/02/03"}}},
      {"kdate", 6, nullptr, 1, 0, 0, {{6, "01/02/2003"}}},
      {"kdate", 9, nullptr, 1, 0, 0, {}},  // empty: valid as it stands
      {"kdate", 10, nullptr, 1, 0, 0, {}},
      {"kdate", 13, nullptr, 1, 0, 0, {{13, "01.02.03"}}},  // points stay
      {"kdate", 14, nullptr, 1, 0, -1, {{14, "31/04/99"}}, "Неверная дата !!!"},
      {"kdate", 2, nullptr, 1, 0, -1, {}, "Неверная дата !!!"},
      {"sysdate", 9, nullptr, 0, 0, 0, {{9, "15/03/24"}}},
      {"sysdate", 10, nullptr, 0, 0, 0, {}},  // holds a date
      {"sysdate", 1, nullptr, 0, 0, 0, {}},
      // Conversions between the stored and the shown forms.
      {"datconv N H M", 1, nullptr, 1, 0, 0, {{12, "20240315"}}},
      {"datconv n W S", 1, nullptr, 1, 0, 0, {{7, "240315"}}},  // trailing blanks do not count
      {"datconv N W L", 1, nullptr, 1, 0, 0, {{8, "240315  "}}},
      {"datconv S S W", 1, nullptr, 1, 0, 0, {{10, "15/03/24  "}}},
      {"datconv X L W", 1, nullptr, 1, 0, 0, {{10, "15/03/2024"}}},
      {"datconv X L D", 1, nullptr, 1, 0, 0, {{5, "15/03/20"}}},  // cut to the field
      {"datconv X E W", 1, nullptr, 1, 0, 0, {}},                 // an empty source
      {"datconv N S", 1, nullptr, 1, -1, -1, {}, "datconv: Слишком мало параметров !"},
      {"datconv N S nosuch", 1, nullptr, 1, -1, -1, {}, "datconv: Несуществующее поле !"},
      // The reference lookups act on F3 only here; a reference table that is
      // not there is named and fails the statement.
      {"sprav a 1 2 3 4 b", 5, "CS", 1, -1, -1, {}, "sprav: Нет файла справочника a.dbf"},
      {"spravn a 1 2 3 4 b", 5, "CS", 1, -1, -1, {}, "spravn: Нет файла справочника a.dbf"},
      {"sprav a 1 2 3 4 b", 5, "NF", 1, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Form f = sample();
    std::vector<std::string> before;
    for (int i = 1; i <= 14; i++) before.push_back(f.value(i));
    vclear(0, 0, 24, 79);
    fs.curfield = c.cur;
    fs.mode = FormMode(c.mode);
    fs.modified = 0;
    scr.lastkey = std::int16_t(c.key ? keycode(c.key) : 0);
    std::int16_t io = -1;  // silent: the functions' own messages stay
    EXPECT_EQ(call_trg(&f, c.script, &io), c.result);
    EXPECT_EQ(io, c.io);
    std::vector<std::string> want = before;
    for (auto& [i, v] : c.values) want[i - 1] = v;
    for (int i = 1; i <= 14; i++) EXPECT_EQ(f.value(i), want[i - 1]) << "field " << i;
    EXPECT_EQ(fs.modified, c.values.empty() || c.mode == FM_QUERY ? 0 : 1);
    EXPECT_EQ(fs.curfield, c.after < 0 ? c.cur : c.after);
    if (c.after >= 0) {
      EXPECT_EQ(scr.lastkey, 0);
    }
    std::string status = c.status;
    EXPECT_EQ(scrtest::cells(23, 0, int(status.size())), status);
  }
  clk_fix(nullptr);
}

namespace {

// Where a painted value shows: its text from a cell on, or no cell changed.
struct Paint {
  const char* what;
  int line, step, fixed, shown, row, col;
  int rowwise;
  std::vector<std::pair<int, std::string>> rows;  // row, text at column 0 on
};

}  // namespace

TEST_F(Trg, PaintingAField) {
  const Paint cases[] = {
      {"first line", 1, 1, 0, 1, 5, 10, 0, {{5, "          abcde"}}},
      {"third line of two rows each", 3, 2, 0, 1, 5, 10, 0, {{9, "          abcde"}}},
      {"fixed", 3, 2, 1, 1, 5, 10, 0, {{5, "          abcde"}}},
      {"not shown", 1, 1, 0, 0, 5, 10, 0, {}},
      {"cut at the row's end", 1, 1, 0, 1, 5, 77, 0, {{5, std::string(77, ' ') + "abc"}}},
      {"left of the screen", 1, 1, 0, 1, 5, -2, 0, {{5, "cde"}}},
      {"below the screen", 1, 1, 0, 1, 25, 0, 0, {}},
      {"row by row", 2, 1, 0, 1, 5, 1, 1, {{6, " ab"}, {7, " cd"}}},
  };
  for (const Paint& c : cases) {
    SCOPED_TRACE(c.what);
    Form f({{"A", "C", 5, "abcde", c.row, c.col}});
    f.d.widths[1] = 2;
    f.d.last_rows[1] = c.row + 1;
    Form::set(&f.d.fixed, c.fixed ? "01" : "00");
    Form::set(&f.d.shown, c.shown ? "01" : "00");
    fs.curline = c.line;
    fs.rowstep = c.step;
    STRCPY(&fs.colours[2], "Ж/С+");
    vclear(0, 0, 24, 79);
    std::string blank = scrtest::screen_bytes();
    setcolor("Б/Ч");
    paintfld(&f, 1, 3, c.rowwise);
    EXPECT_STREQ(setcolor(""), "Б/Ч");  // the caller's colour stays
    EXPECT_EQ(scr.normal, 0x07);
    std::string want = blank;
    for (auto& [row, text] : c.rows)
      for (std::size_t k = 0; k < text.size(); k++)
        if (text[k] != ' ') {
          want[row * 160 + k * 2] = text[k];
          want[row * 160 + k * 2 + 1] = char(0x1E)  /* Ж/С+ */;
        }
    EXPECT_EQ(scrtest::first_diff(scrtest::screen_bytes(), want), -1);
  }
  STRFREE(&fs.colours[2]);
}

TEST_F(Trg, PaintingInTheAutomaticLayout) {
  // Headings "AA", "B" and "CCC" from column 2: the fields at 2, 5 and 7,
  // on row 4 of the first line.
  Form f({{"AA", "C", 2, "xx"}, {"B", "C", 1, "y"}, {"CCC", "C", 3, "zzz"}});
  fs.autolayout = 1;
  fs.autorow = 4;
  fs.autofirst = 2;
  fs.autolast = 9;
  fs.curline = 2;
  fs.rowstep = 3;
  struct {
    int field, firstscroll, frozen1, col;
  } cases[] = {
      {2, 0, 0, 5}, {3, 0, 0, 7},
      {2, 2, 0, 2},   // scrolled: the first field is gone
      {2, 2, 1, 5},   // unless it is frozen
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.field * 100 + c.firstscroll * 10 + c.frozen1);
    fs.firstscroll = c.firstscroll;
    Form::set(&f.d.frozen, c.frozen1 ? "0100" : "0000");
    vclear(0, 0, 24, 79);
    paintfld(&f, c.field, 2, 0);
    std::string v = f.value(c.field);
    EXPECT_EQ(scrtest::cells(7, c.col, int(v.size())), v);
  }
  fs.autolast = 8;  // "CCC" no longer fits
  vclear(0, 0, 24, 79);
  paintfld(&f, 3, 2, 0);
  EXPECT_EQ(scrtest::cells(7, 0, 80), std::string(80, ' '));
}

TEST_F(Trg, BuiltinsPaintWhatTheyStore) {
  STRCPY(&fs.colours[1], "Ж/С+");
  STRCPY(&fs.colours[2], "К/З");
  struct {
    const char* script;
    int cur, field;
    unsigned char attr;  // 0: nothing painted
  } cases[] = {
      {"kdate", 5, 5, 0x1E},           {"kdate", 2, 2, 0},  // invalid: not painted
      {"dubpole X Y", 1, 2, 0},        {"dubpole X Y paint", 1, 2, 0x24},
      {"summa TOTAL X", 1, 4, 0x24},   {"datconv N H M", 1, 12, 0},
      {"datconv N H M p", 1, 12, 0x1E}, {"sysdate", 9, 9, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.script);
    Form f = sample();
    vclear(0, 0, 24, 79);
    fs.curfield = c.cur;
    std::int16_t io = -1;
    call_trg(&f, c.script, &io);
    std::string v = f.value(c.field);
    if (c.attr) {
      EXPECT_EQ(scrtest::cells(1, 0, int(v.size())), v);
      EXPECT_EQ(vid_attr(1, 0), c.attr);
    } else {
      EXPECT_EQ(scrtest::cells(1, 0, 80), std::string(80, ' '));
    }
  }
  STRFREEV(&fs.colours[1], &fs.colours[2], nullptr);
}
