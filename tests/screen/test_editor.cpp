// The line editor driven by key scripts on the headless screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/edittest.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "platform/video.h"
#include "screen/editor.h"
#include "screen/keyboard.h"
#include "screen/screen.h"

using namespace edittest;

namespace {

// Adds nothing to EditFixture but a name for the tests. The ed_ switches and Formmode are globals,
// so a test that changes one sets it back before it ends; otherwise later edits would run under
// the wrong rules.
struct Editor : EditFixture {};

// Edits start in a field at (5, 10) with the script; returns the text.
std::string edit(const std::string& start, int type, int decimals, const std::string& script,
                 int top = 5, int left = 10, int bottom = 0, int right = 0) {
  // The keys have to be queued before editfld starts, because it reads them until one ends the
  // edit.
  press(script);
  // editfld works in place and takes the length of the text as the width of the field, so blanks
  // in start are cells to type into.
  std::vector<char> buf(start.begin(), start.end());
  buf.push_back('\0');
  editfld(buf.data(), top, left, bottom, right, type, decimals);
  // Keys still pending mean that the edit ended earlier than the script expects. They are dropped
  // so that they cannot run into the next edit.
  EXPECT_EQ(headless_pending(), 0) << script;
  headless_clear_keys();
  return buf.data();
}

struct Case {
  const char* name;
  // Also sets the width: "ab    " is a field of six cells, and the result keeps all six.
  const char* start;
  int type, decimals;
  const char* script;
  const char* want;
  // A beep does not always mean a refused key: "xyzw" typed into three cells gives "xyw" and one
  // beep, since the w replaces the z on the last cell.
  int beeps;
};

}  // namespace

// Scripts that press INSERT press it again before Enter, because the mode outlasts the edit and
// would change the rows after it. In numbers the point has a fixed place: width 8 with 2 decimals
// leaves five integer digits, so in "1234567" the 6 goes behind the point. Delete on the 3 of "
// 123.45" pulls the 4 across the point and gives "  124.5 ", with a blank at the end. A numeric
// field is brought to its format on entry, and Esc returns to that form, not to the text passed
// in.
TEST_F(Editor, KeySequences) {
  const Case cases[] = {
      // Plain text.
      {"replace", "abcd", 'C', 0, "\"xy\" ENTER", "xycd", 0},
      {"insert", "abcd", 'C', 0, "INSERT \"xy\" INSERT ENTER", "xyab", 0},
      {"home end", "ab    ", 'C', 0, "END \"c\" HOME \"z\" ENTER", "zbc   ", 0},
      {"end on a full text stays on the last", "abcd", 'C', 0, "END \"z\" ENTER", "abcz", 0},
      {"end on blanks", "     ", 'C', 0, "END \"x\" ENTER", "x    ", 0},
      {"left right", "abcd", 'C', 0, "RIGHT RIGHT LEFT \"x\" ENTER", "axcd", 0},
      {"left at start beeps", "abcd", 'C', 0, "LEFT \"x\" ENTER", "xbcd", 1},
      {"right at end beeps", "ab", 'C', 0, "RIGHT RIGHT \"x\" ENTER", "ax", 1},
      {"delete", "abcd", 'C', 0, "RIGHT DELETE ENTER", "acd ", 0},
      {"backspace replace", "abcd", 'C', 0, "END BACKSPACE ENTER", "ab d", 0},
      {"backspace insert", "abcd", 'C', 0, "INSERT END BACKSPACE INSERT ENTER", "abd ", 0},
      {"backspace at start beeps", "abcd", 'C', 0, "BACKSPACE ENTER", "abcd", 1},
      {"full", "abc", 'C', 0, "\"xyzw\" ENTER", "xyw", 1},
      {"full twice", "abc", 'C', 0, "\"xyzvw\" ENTER", "xyw", 2},
      {"esc undoes and goes on", "abcd", 'C', 0, "\"xy\" ESC \"q\" ENTER", "qbcd", 0},
      {"cyrillic", "abcd", 'C', 0, "\"Жук\" ENTER", "Жукd", 0},
      {"codes above 250 beep", "abcd", 'C', 0, "\"№\" ENTER", "abcd", 1},
      {"type O clears on the first key", "hello", 'O', 0, "\"x\" ENTER", "x    ", 0},
      {"type O after a move", "hello", 'O', 0, "RIGHT \"x\" ENTER", "hxllo", 0},
      {"type R right-justifies", "    ", 'R', 0, "\"1.5\" ENTER", " 1.5", 0},
      {"type R refuses letters", "    ", 'R', 0, "\"1a2\" ENTER", "  12", 1},
      {"type R untouched is justified", "12  ", 'R', 0, "ENTER", "  12", 0},

      // Numbers: width 8, 2 decimals unless said otherwise.
      {"normalised on entry", "    12.5", 'N', 2, "ENTER", "   12.50", 0},
      {"leading digit 9", "9.5     ", 'N', 2, "ENTER", "    9.50", 0},
      {"leading digit 0", "0.5     ", 'N', 2, "ENTER", "    0.50", 0},
      {"zero becomes blank", "   0.00 ", 'N', 2, "ENTER", "        ", 0},
      {"typing over, point", "   12.50", 'N', 2, "\"3.5\" ENTER", "    3.50", 0},
      {"typing over, no point", "   12.50", 'N', 2, "\"3\" ENTER", "    3.00", 0},
      {"digits run into the point", "        ", 'N', 2, "\"1234567\" ENTER", "12345.67", 0},
      {"full number", "        ", 'N', 2, "\"12345678\" ENTER", "12345.68", 1},
      {"minus first", "        ", 'N', 2, "\"-12.5\" ENTER", "  -12.50", 0},
      {"minus later refused", "        ", 'N', 2, "\"1-2\" ENTER", "   12.00", 1},
      {"letters refused", "        ", 'N', 2, "\"4x\" ENTER", "    4.00", 1},
      {"point when none fits", "      ", 'N', 0, "\"1.2\" ENTER", "    12", 1},
      {"point after the point", "        ", 'N', 2, "\"1..\" ENTER", "    1.00", 1},
      {"inner blank cuts", "        ", 'N', 2, "\"1 2\" ENTER", "    2.00", 0},
      {"insert in the integer part", "   12.50", 'N', 2, "\"12\" HOME INSERT \"9\" INSERT ENTER",
       "  912.00", 0},
      {"delete steps over the point", "  123.45", 'N', 2, "RIGHT RIGHT RIGHT RIGHT DELETE ENTER",
       "  124.5 ", 0},
      {"esc restores the normalised value", "    12.5", 'N', 2, "\"7\" ESC ENTER", "   12.50", 0},
      {"query text left as it is", ">5      ", 'N', 2, "ENTER", ">5      ", 0},
      {"query sign refused outside query entry", "        ", 'N', 2, "\">5\" ENTER",
       "    5.00", 1},
      {"integer field", "   42", 'n', 0, "\"7\" ENTER", "    7", 0},

      // Fields that cannot hold their format are edited within their length.
      {"decimals leave no integer digit", "   ", 'N', 3, "\"12\" ENTER", " 12", 0},
      {"decimals as wide as the field", "  ", 'N', 2, "\"1.5\" ENTER", "15", 1},
      {"value wider than its format", "12345678", 'N', 2, "ENTER", "12345678", 0},
      // Typing clears the field, which then takes the layout of its decimals.
      {"value wider than its format, typed over", "12345678", 'N', 2, "\"1.2\" ENTER",
       "    1.20", 0},
      {"value wider than its format, esc", "12345678", 'N', 2, "\"1\" ESC RIGHT \"9\" ENTER",
       "19345678", 0},
      {"point at the front kept", ".5 ", 'N', 2, "ENTER", ".50", 0},
      {"point at the front, typed over", ".5 ", 'N', 2, "\"7\" ENTER", "  7", 0},
      {"empty text", "", 'C', 0, "\"ab\" DELETE ENTER", "", 3},
      {"empty number", "", 'N', 2, "\"1\" ENTER", "", 1},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that the count belongs to this edit alone.
    spk_clear_log();
    EXPECT_EQ(edit(c.start, c.type, c.decimals, c.script), c.want) << c.name;
    EXPECT_EQ(beeps(), c.beeps) << c.name;
    EXPECT_EQ(scr.lastkey, 13) << c.name;
  }
}

TEST_F(Editor, QueryEntryTakesComparisons) {
  // In query entry a comparison sign may open the number and stays in front of its digits; after a
  // digit it is refused, so "5>" ends as plain 5.00.
  Formmode = FM_QUERY;
  EXPECT_EQ(edit("        ", 'N', 2, "\">5\" ENTER"), "   >5.00");
  EXPECT_EQ(edit("        ", 'N', 2, "\"5>\" ENTER"), "    5.00");
  // Back out of query entry, or the table's case of a refused sign would no longer hold.
  Formmode = FM_VIEW;
}

TEST_F(Editor, EndingKeys) {
  struct End {
    const char* script;
    int key;
  } ends[] = {
      {"TAB", 9},  {"ESC", 27},     {"F2", 1060},        {"PGUP", 1073}, {"PGDOWN", 1081},
      {"UP", 1072}, {"DOWN", 1080}, {"CTRL+F1", 1094},   {"CTRL+A", 1},  {"SHIFT+TAB", 1015},
  };
  for (const End& e : ends) {
    // Once something is typed, the first Esc only undoes it and a second one is needed to leave.
    // That row therefore expects "abc", while the other keys end the edit at once and keep the x.
    EXPECT_EQ(edit("abc", 'C', 0, std::string("\"x\" ") + (e.key == 27 ? "ESC ESC" : e.script)),
              e.key == 27 ? "abc" : "xbc")
        << e.script;
    EXPECT_EQ(scr.lastkey, e.key) << e.script;
  }
  // Esc with nothing typed ends at once and leaves the normalised value.
  EXPECT_EQ(edit("    12.5", 'N', 2, "ESC"), "   12.50");
  EXPECT_EQ(scr.lastkey, 27);

  // With this switch Right leaves from the second of three cells, where it would otherwise just
  // move on, and Left at the start leaves instead of beeping. The typed x is kept.
  ed_arrowsleave = 1;
  EXPECT_EQ(edit("abc", 'C', 0, "\"x\" RIGHT"), "xbc");
  EXPECT_EQ(scr.lastkey, 1077);
  EXPECT_EQ(edit("abc", 'C', 0, "LEFT"), "abc");
  EXPECT_EQ(scr.lastkey, 1075);
  ed_arrowsleave = 0;
}

TEST_F(Editor, ReadOnly) {
  ed_allow = 0;
  spk_clear_log();
  // The number is still brought to its format on entry, although no key may change it.
  EXPECT_EQ(edit("    12.5", 'N', 2, "RIGHT END HOME LEFT \"7\" DELETE BACKSPACE ENTER"), "   12.50");
  EXPECT_EQ(beeps(), 4);  // Left at the start, the digit, Delete, Backspace
  EXPECT_EQ(edit("abc", 'C', 0, "END \"x\" ENTER"), "abc");
  EXPECT_EQ(headless_cursor().col, 12);  // End still moved
  ed_allow = 1;
}

TEST_F(Editor, ScreenAndCursor) {
  // The brackets stand in the cells on either side of the field, which covers columns 10 to 13.
  put(5, 9, "[");
  put(5, 14, "]");
  EXPECT_EQ(edit("abcd", 'C', 0, "RIGHT \"x\" ENTER"), "axcd");
  EXPECT_EQ(row(5, 9, 6), "[axcd]");  // the neighbours are put back
  EXPECT_EQ(vid_attr(5, 10), 0x07);   // the field loses its highlight
  CursorState cur = headless_cursor();
  EXPECT_FALSE(cur.visible);
  EXPECT_EQ(cur.row, 5);
  // Right moves from column 10 to 11 and the typed x moves on to 12.
  EXPECT_EQ(cur.col, 12);  // where it was when Enter came
  EXPECT_FALSE(cur.block);
}

// The script has no ending key, so the shot shows an edit that is still waiting. Colour and cursor
// have to be seen this way, since the end of an edit removes both.
TEST_F(Editor, ScreenWhileEditing) {
  put(5, 9, "[");
  put(5, 14, "]");
  // While it edits, the field is in the highlight colour and the cursor
  // is on the edit position.
  Shot s = snapshot("RIGHT \"x\"", [] {
    char text[] = "abcd";
    editfld(text, 5, 10, 0, 0, 'C', 0);
  });
  ASSERT_TRUE(s.taken);
  EXPECT_EQ(s.row(5, 9, 6), "[axcd]");
  for (int c = 10; c < 14; c++) EXPECT_EQ(s.attr(5, c), 0x70) << c;
  EXPECT_EQ(s.attr(5, 9), 0x07);
  EXPECT_TRUE(s.cursor.visible);
  EXPECT_EQ(s.cursor.row, 5);
  EXPECT_EQ(s.cursor.col, 12);
}

TEST_F(Editor, InsertCursorWhileEditing) {
  // The shot is taken right after the switch, before any text is typed: the indicator and the
  // block cursor must follow the key itself.
  Shot s = snapshot("INSERT", [] {
    char text[] = "abcd";
    editfld(text, 5, 10, 0, 0, 'C', 0);
  });
  ASSERT_TRUE(s.taken);
  EXPECT_EQ(s.row(0, 71, 9), " Вставка ");
  EXPECT_TRUE(s.cursor.block);
  EXPECT_TRUE(s.cursor.visible);
  EXPECT_EQ(vid_attr(5, 10), 0x07);  // nothing of the child reached us
  EXPECT_EQ(ed_insert, 0);
}

TEST_F(Editor, InsertModeShowsItself) {
  EXPECT_EQ(edit("abcd", 'C', 0, "ENTER"), "abcd");
  // The indicator takes the last nine cells of the top row, columns 71 to 79. Both words are
  // padded to that width, so one fully covers the other.
  EXPECT_EQ(row(0, 71, 9), " Замена  ");
  EXPECT_EQ(vid_attr(0, 71), 0x3F);  // б/г+

  EXPECT_EQ(edit("abcd", 'C', 0, "INSERT RIGHT ENTER"), "abcd");
  EXPECT_EQ(row(0, 71, 9), " Вставка ");
  EXPECT_TRUE(headless_cursor().block);
  EXPECT_EQ(ed_insert, 1);
  // The mode lasts into the next edit.
  EXPECT_EQ(edit("abcd", 'C', 0, "\"x\" ENTER"), "xabc");
  EXPECT_EQ(edit("abcd", 'C', 0, "INSERT ENTER"), "abcd");
  EXPECT_EQ(ed_insert, 0);
  EXPECT_FALSE(headless_cursor().block);

  ed_showmode = 0;
  put(0, 71, "---------");
  // Two presses leave the mode as it was, so only the drawing is in question here.
  EXPECT_EQ(edit("abcd", 'C', 0, "INSERT INSERT ENTER"), "abcd");
  EXPECT_EQ(row(0, 71, 9), "---------");
  ed_showmode = 1;
}

TEST_F(Editor, ModeShownAfterAPopupChangedIt) {
  // Insert pressed inside the calculator: the field's indicator follows,
  // also when the calculator was opened from the calendar.
  for (const char* script : {"\"x\" CTRL+K INSERT ESC", "\"x\" CTRL+R CTRL+K INSERT ESC ESC"}) {
    Shot s = snapshot(script, [] {
      char text[] = "abcd";
      editfld(text, 5, 10, 0, 0, 'C', 0);
    });
    ASSERT_TRUE(s.taken) << script;
    EXPECT_EQ(s.row(0, 71, 9), " Вставка ") << script;
    EXPECT_TRUE(s.cursor.block) << script;
    // The x typed before the pop-up opened is still there, so the edit survived it.
    EXPECT_EQ(s.row(5, 10, 4), "xbcd") << script;
  }
  // Without an indicator on the screen nothing is written there.
  ed_showmode = 0;
  put(0, 71, "---------");
  // Here inkey waits for the key by itself, with no field open. The calculator takes Insert and
  // Esc, and only the y comes back.
  press("CTRL+K INSERT ESC \"y\"");
  EXPECT_EQ(inkey(0), 'y');
  EXPECT_EQ(row(0, 71, 9), "---------");
  ed_showmode = 1;
  // The second Insert turns the mode back again. Even with ed_showmode on, the dashes must stay,
  // because no edit has drawn the indicator on this screen.
  press("CTRL+K INSERT ESC \"y\"");
  EXPECT_EQ(inkey(0), 'y');
  EXPECT_EQ(row(0, 71, 9), "---------");
}

// The window covers columns 10 to 13; the ">" that tells of more text goes into column 14, outside
// it, over the "|" that must come back later.
TEST_F(Editor, NarrowWindowWhileEditing) {
  put(5, 14, "|");
  // A window of 4 cells over 10 characters.
  auto look = [](const char* script) {
    return snapshot(script, [] {
      char text[] = "abcdefghij";
      editfld(text, 5, 10, 5, 13, 'C', 0);
    });
  };
  Shot s = look("");
  ASSERT_TRUE(s.taken);
  EXPECT_EQ(s.row(5, 10, 5), "abcd>");
  EXPECT_EQ(s.attr(5, 14), 0x07);
  // Three moves reach the last cell of the window without scrolling; the fourth, below, shifts the
  // text by one and leaves the cursor on column 13.
  s = look("RIGHT RIGHT RIGHT");
  EXPECT_EQ(s.row(5, 10, 5), "abcd>");
  EXPECT_EQ(s.cursor.col, 13);
  s = look("RIGHT RIGHT RIGHT RIGHT");
  EXPECT_EQ(s.row(5, 10, 5), "bcde>");
  EXPECT_EQ(s.cursor.col, 13);
  s = look("END");
  EXPECT_EQ(s.row(5, 10, 5), "ghij|");  // nothing follows: the mark goes
  EXPECT_EQ(s.cursor.col, 13);
  // After End the window shows "ghij". Three Lefts bring the cursor to the g on column 10, and the
  // fourth scrolls back by one to the f.
  s = look("END LEFT LEFT LEFT LEFT");
  EXPECT_EQ(s.row(5, 10, 5), "fghi>");
  EXPECT_EQ(s.cursor.col, 10);
  s = look("END HOME");
  EXPECT_EQ(s.row(5, 10, 5), "abcd>");
  EXPECT_EQ(s.cursor.col, 10);
  // X goes in at index 3, on the last cell. Each typed character then moves the window on by one,
  // so after Z it starts at index 3 and shows the cursor on the g.
  s = look("RIGHT RIGHT RIGHT \"XYZ\"");
  EXPECT_EQ(s.row(5, 10, 5), "XYZg>");
  // With ed_more off the column beside the window is left alone.
  ed_more = 0;
  s = look("");
  EXPECT_EQ(s.row(5, 10, 5), "abcd|");
  ed_more = 1;
}

TEST_F(Editor, NarrowWindowScrolls) {
  put(5, 14, "|");
  // Runs the same window to the end of the edit, so that the text itself can be checked as well as
  // what stays on the screen.
  auto run = [](const char* script) { return edit("abcdefghij", 'C', 0, script, 5, 10, 5, 13); };
  EXPECT_EQ(run("ESC"), "abcdefghij");
  EXPECT_EQ(row(5, 10, 5), "abcd|");  // shown from its start again, mark gone
  EXPECT_EQ(run("RIGHT RIGHT RIGHT \"XYZ\" ENTER"), "abcXYZghij");
  EXPECT_EQ(run("END \"Q\" ENTER"), "abcdefghiQ");
  EXPECT_EQ(run("END HOME \"Q\" ENTER"), "Qbcdefghij");
  // From index 9, four Lefts lead to index 5, so Q replaces the f.
  EXPECT_EQ(run("END LEFT LEFT LEFT LEFT \"Q\" ENTER"), "abcdeQghij");
  EXPECT_EQ(run("END LEFT DELETE ENTER"), "abcdefghj ");
  // Backspace on the window's first cell beeps even when scrolled.
  spk_clear_log();
  // Three Lefts from the end stand on the g, index 6, at column 10. Six characters lie before it,
  // yet nothing is deleted.
  EXPECT_EQ(run("END LEFT LEFT LEFT BACKSPACE ENTER"), "abcdefghij");
  EXPECT_EQ(beeps(), 1);
}

// Up and Down move by one window row, which is four characters of the text: Down from the a lands
// on the e. Where there is no such row, they end the edit with their own key code.
TEST_F(Editor, MultiRowWindow) {
  // 8 characters in a window of 2 rows of 4.
  auto run = [](const char* script) {
    return edit("abcdefgh", 'C', 0, script, 5, 10, 6, 13);
  };
  EXPECT_EQ(run("DOWN \"X\" ENTER"), "abcdXfgh");
  EXPECT_EQ(row(6, 10, 4), "Xfgh");
  EXPECT_EQ(run("DOWN UP \"X\" ENTER"), "Xbcdefgh");
  // Right runs from the end of the first row to the start of the second: index 4 is at (6, 10),
  // and typing X moves the cursor to column 11.
  EXPECT_EQ(run("RIGHT RIGHT RIGHT RIGHT \"X\" ENTER"), "abcdXfgh");
  EXPECT_EQ(headless_cursor().row, 6);
  EXPECT_EQ(headless_cursor().col, 11);
  // Left wraps the other way, from the e back to the d at the end of the first row.
  EXPECT_EQ(run("DOWN LEFT \"X\" ENTER"), "abcXefgh");
  // Down on the last row leaves.
  EXPECT_EQ(run("DOWN DOWN"), "abcdefgh");
  EXPECT_EQ(scr.lastkey, 1080);
  EXPECT_EQ(run("UP"), "abcdefgh");
  EXPECT_EQ(scr.lastkey, 1072);
}

TEST_F(Editor, ScreenEdgesAreClipped) {
  // The mark of a window that ends on column 79 would fall on column 80, which in video memory is
  // this cell.
  put(6, 0, "#");
  // A window ending on the last column, text longer than it.
  EXPECT_EQ(edit("abcdefghij", 'C', 0, "RIGHT ENTER", 5, 76, 5, 79), "abcdefghij");
  EXPECT_EQ(row(5, 76, 4), "abcd");
  EXPECT_EQ(row(6, 0, 1), "#");  // no mark on the next row
  // A window starting on the first column, and one running off the screen.
  put(5, 0, "....");
  EXPECT_EQ(edit("wxyz", 'C', 0, "\"a\" ENTER", 5, 0), "axyz");
  EXPECT_EQ(row(5, 0, 4), "axyz");
  // Ten characters from column 75 leave five on the screen. The Z still goes into the tenth, while
  // the cursor is held at column 79 and row 8 gets nothing.
  EXPECT_EQ(edit("0123456789", 'C', 0, "END \"Z\" ENTER", 7, 75), "012345678Z");
  EXPECT_EQ(row(7, 75, 5), "01234");
  EXPECT_EQ(row(8, 0, 5), "     ");
  EXPECT_EQ(headless_cursor().col, 79);
}

TEST_F(Editor, Mask) {
  auto mask = [](const char* start, const char* script) {
    press(script);
    // editmask writes into this copy, and its length is the limit: four blanks take four
    // characters.
    std::string buf = start;
    editmask(buf.data(), 3, 20);
    EXPECT_EQ(headless_pending(), 0) << script;
    return buf;
  };
  put(3, 20, "XXXXXX");
  spk_clear_log();
  // Unlike in editfld, the character that fills the last cell beeps too. The d, e and f each land
  // there with a beep, and the f stays. The screen shows a star for each cell and leaves the two X
  // behind the field alone.
  EXPECT_EQ(mask("    ", "\"abcdef\" ENTER"), "abcf");
  EXPECT_EQ(beeps(), 3);
  EXPECT_EQ(row(3, 20, 6), "****XX");
  EXPECT_EQ(scr.lastkey, 13);

  spk_clear_log();
  // The beep comes from Backspace at the start; F2 and Left are passed over in silence. Esc ends
  // the entry without undoing it, so "ac" is kept.
  EXPECT_EQ(mask("    ", "BACKSPACE \"ab\" BACKSPACE \"c\" F2 LEFT ESC"), "ac  ");
  EXPECT_EQ(beeps(), 1);
  EXPECT_EQ(row(3, 20, 4), "**  ");
  EXPECT_EQ(scr.lastkey, 27);

  // With no room at all the entry still reads its keys up to Enter and writes nothing into the
  // text.
  EXPECT_EQ(mask("", "\"a\" ENTER"), "");
}
