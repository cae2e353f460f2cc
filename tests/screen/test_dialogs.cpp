/*
 * Checks the pop-up dialogs on the headless screen: message box, question, row of buttons and the
 * prompt for any key. A test either queues its keys first and looks at the answer afterwards, or
 * lets the keys run out and examines a snapshot of the dialog while it still waits. Box, question
 * and prompt must leave the caller's screen and colour string as they were, so tests compare
 * screen_bytes() with a copy taken beforehand; for msgbox the screen returns only with rests() and
 * the block it gave. Strings hold one byte per character, which lets strlen stand for a count of
 * cells.
 */
#include <cstring>
#include <string>

#include "scrtest.h"
#include "screen/dialogs.h"
#include "screen/keyboard.h"
#include "support/edition.h"

using scrtest::cells;
using scrtest::first_diff;
using scrtest::Screen;
using scrtest::screen_bytes;

namespace {

bool in_flatin() { return edition() == Edition::flatin; }

// The tests of what differs between the editions.
using ScreenEditions = Screen;
// Keys without a character have codes above 1000, clear of any one-byte character, so both kinds
// can stand in one key list.
constexpr int kEnter = 13, kEsc = 27, kLeft = 1075, kRight = 1077, kF10 = 1068;

}  // namespace

// The text area is nine cells wider than the longest line and the frame adds three more: "Сделано
// !" has 9 characters, so 18 for the text and 21 in all, from column (80 - 21) / 2 = 29. The ";"
// at the end adds no empty line.
TEST_F(Screen, MessageBoxGeometry) {
  scrtest::pattern();
  std::string before = screen_bytes();
  // Set to something other than the box's colours, so that the check after msgbox shows the
  // caller's string is back.
  setcolor("Ж/К,Б/Ч");
  SavedBlock b = msgbox("Сделано !;", nullptr, 0, -1, -1);
  EXPECT_EQ(cells(10, 29, 21), "╔═══════════════════╗");
  EXPECT_EQ(cells(11, 29, 21), "║    Сделано !      ║");
  EXPECT_EQ(cells(12, 29, 21), "╚═══════════════════╝");
  EXPECT_EQ(vid_attr(10, 29), 0x1F);
  EXPECT_EQ(vid_attr(11, 29), 0x1F);
  EXPECT_EQ(vid_attr(11, 48), 0x1F);  // the cell left after the 18-character line
  EXPECT_EQ(vid_attr(11, 30), 0x1E);
  EXPECT_EQ(vid_attr(11, 34), 0x1E);
  EXPECT_EQ(vid_attr(11, 47), 0x1E);
  // A saved screen has 160 bytes a row, two per cell, so the character of (9, 29) is at 1498.
  // These two cells touch the frame from above and from the right and must still show the pattern.
  EXPECT_EQ(vid_ch(9, 29), (unsigned char)before[9 * 160 + 29 * 2]);
  EXPECT_EQ(vid_ch(11, 50), (unsigned char)before[11 * 160 + 50 * 2]);
  EXPECT_STREQ(setcolor(""), "Ж/К,Б/Ч");
  EXPECT_EQ(scr.normal, 0x46);
  EXPECT_FALSE(headless_cursor().visible);
  ASSERT_EQ(spk_log().size(), 1u);
  EXPECT_EQ(spk_log()[0], "700/25");
  rests(b);
  EXPECT_EQ(first_diff(screen_bytes(), before), -1);
}

TEST_F(Screen, MessageBoxLinesPlacesAndColours) {
  SavedBlock b = msgbox("  one ;longer line;;x", "Б/К,Ж/С", 0, 3, 2);
  // 4 lines, widest 11: rows 3-8, columns 2-24; lines centred in 20.
  EXPECT_EQ(cells(3, 2, 23), "╔═════════════════════╗");
  // Blanks round "one" are dropped before centring: 3 characters in 20 leave 17, eight on the left
  // and nine on the right.
  EXPECT_EQ(cells(4, 3, 20), "        one         ");
  EXPECT_EQ(cells(5, 3, 20), "    longer line     ");
  EXPECT_EQ(cells(6, 3, 20), std::string(20, ' '));
  EXPECT_EQ(cells(7, 3, 20), "         x          ");
  EXPECT_EQ(cells(8, 2, 1), "╚");
  EXPECT_EQ(vid_attr(3, 2), 0x47);
  EXPECT_EQ(vid_attr(4, 11), 0x16);
  rests(b);

  b = msgbox("Минуточку...", nullptr, 1, -1, -1);  // blinking text
  EXPECT_EQ(vid_attr(11, 30), 0x9E);
  EXPECT_EQ(vid_attr(10, 30), 0x1F);
  rests(b);

  b = msgbox("abc", "Б/К", 0, -1, -1);  // one colour: the text takes it too
  EXPECT_EQ(vid_attr(11, 38), 0x47);
  rests(b);
}

TEST_F(Screen, MessageBoxWiderThanTheScreen) {
  scrtest::pattern();
  std::string before = screen_bytes();
  std::string wide(150, 'w');
  SavedBlock b = msgbox(wide.c_str(), nullptr, 0, -1, 5);
  EXPECT_EQ(cells(11, 6, 74), std::string(4, ' ') + std::string(70, 'w'));
  for (int c = 0; c < 5; c++) EXPECT_EQ(vid_ch(12, c), (unsigned char)before[12 * 160 + c * 2]);  // nothing runs on
  rests(b);
  EXPECT_EQ(first_diff(screen_bytes(), before), -1);
  // The box needs 150 + 9 + 3 = 162 columns, so centring puts it at (80 - 162) / 2 = -41. Its "w"s
  // then begin at column -36, and the screen shows only cells from the middle of each row.
  b = msgbox(wide.c_str(), nullptr, 0, 22, -1);  // automatic left is negative
  EXPECT_EQ(cells(22, 0, 3), "═══");
  EXPECT_EQ(cells(23, 0, 3), "www");
  EXPECT_EQ(cells(24, 0, 3), "═══");
  rests(b);
  EXPECT_EQ(first_diff(screen_bytes(), before), -1);
}

TEST_F(Screen, AskAnswers) {
  struct Case {
    std::vector<int> keys;
    int answer;
  };
  // F10 confirms like Enter, Esc gives 0 even after a move, and 'x' and Up (1072) leave the choice
  // alone.
  const Case cases[] = {
      {{kEnter}, 1},
      {{kRight, kEnter}, 2},
      {{kEsc}, 0},
      {{kF10}, 1},
      {{kRight, kF10}, 2},
      {{kLeft, kLeft, kEnter}, 1},
      {{kRight, kRight, kRight, kEnter}, 2},
      {{'x', 1072, kRight, kLeft, kEnter}, 1},
      {{kRight, kEsc}, 0},
  };
  scrtest::pattern();
  std::string before = screen_bytes();
  setcolor("Ж/К,Б/Ч");
  curset(7, 9);
  for (const Case& c : cases) {
    headless_keys(c.keys);
    EXPECT_EQ(ask(nullptr, nullptr, -1, -1), c.answer);
    // A key left over here would answer the next question in the loop.
    EXPECT_EQ(headless_pending(), 0);
    EXPECT_EQ(first_diff(screen_bytes(), before), -1);
    EXPECT_STREQ(setcolor(""), "Ж/К,Б/Ч");
    EXPECT_EQ(scr.normal, 0x46);
    EXPECT_EQ(currow(), 7);
    EXPECT_EQ(curcol(), 9);
  }
}

TEST_F(Screen, AskDefaultQuestionLayout) {
  scrtest::Snapshot s = scrtest::when_keys_run_out([] { ask("", nullptr, -1, -1); });
  ASSERT_TRUE(s.ok);
  const char* line1 = "Вы изменили информацию и не сделали запись в базу !";
  int w = int(std::strlen(line1));  // wider than the buttons
  // With w = 51 the frame runs from column 8 to column 68.
  int left = (68 - w) / 2, right = left + w + 9;
  // Two lines: rows 6 to 10.
  EXPECT_EQ(s.text(6, left, 1), "╔");
  EXPECT_EQ(s.text(10, right, 1), "╝");
  EXPECT_EQ(s.attr(6, left), 0x34);
  EXPECT_EQ(s.text(7, left + (right - left + 1 - w) / 2, w), line1);
  EXPECT_EQ(s.text(8, left + (right - left + 1 - 10) / 2, 10), "Записать ?");
  EXPECT_EQ(s.attr(7, left + 10), 0x34);
  // Buttons on row 9: free space F = w + 9 - 18, shared as r = F % 2 and
  // e = F / 2 per gap; the gap is capped at 3 and the rest goes to the margin.
  int f = right - left - 17 - 1, r = f % 2, e = (f - r) / 2;
  // What the cap takes from the gap goes into r: here f is 42, r 0 and e 21, so r becomes 19 and
  // the first button starts at 8 + 40 / 2 + 1 = 29.
  r += (1 + e - 3);
  int first = left + (r + e) / 2 + 1;
  EXPECT_EQ(s.text(9, first, 19), std::string("   Да   ") + "   " + "  Нет   ");
  EXPECT_EQ(s.attr(9, first), 0x74);      // chosen
  EXPECT_EQ(s.attr(9, first + 11), 0x3F);
  EXPECT_FALSE(s.cursor.visible);
}

TEST_F(Screen, AskQuestionForms) {
  struct Case {
    const char* question;
    const char* colours;
    int row;            // button row: one or two lines both give row 9
    const char* first;  // the first button's label
    // Attribute of the button chosen at the start. With colours given it comes from the last of
    // the four pairs: Ж/К is 0x46.
    int chosen_attr;
  };
  const Case cases[] = {
      {"Один вопрос;;1", nullptr, 9, "  Нет   ", 0x74},
      {"-", nullptr, 9, "  Нет   ", 0x74},
      {"Один;;", nullptr, 9, "   Да   ", 0x74},
      {"Один", nullptr, 9, "   Да   ", 0x74},
      {"???;; Продолжить ; Выход без записи ;", nullptr, 9, " Продолжить ", 0x74},
      {"Один;два", "Б/С;Ж/С;Б/Г;Ж/К", 9, "   Да   ", 0x46},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    scrtest::Snapshot s = scrtest::when_keys_run_out([&] { ask(c.question, c.colours, -1, -1); });
    ASSERT_TRUE(s.ok);
    // The first button starts at the first cell in the chosen colour.
    int row = c.row;
    int col = 0;
    while (col < 80 && s.attr(row, col) != c.chosen_attr) col++;
    ASSERT_LT(col, 80);
    EXPECT_EQ(s.text(row, col, int(std::strlen(c.first))), c.first);
  }
}

TEST_F(Screen, ButtonsLayout) {
  struct Case {
    // A gap of 0 is worked out and capped at 3, -1 is worked out without a cap, and a positive one
    // is taken as given.
    int left, gap, right;
    const char* labels;
    int first_col, second_col;
  };
  const Case cases[] = {
      {0, 0, 79, "A;B", 37, 41},    // gap capped at 3, the rest to the margins
      {0, -1, 79, "A;B", 20, 59},   // no cap
      {10, 5, 79, "AB;C", 11, 18},  // given gap, no margin
      {0, 0, 4, "AB;CD", 1, 4},     // no room: gap 1, no margin
      {0, 0, 79, "A;B;", 37, 41},   // a ";" at the end adds no label
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.labels);
    // buttons leaves its row on the screen, which the checks below rely on; without wiping it,
    // labels of the case before could satisfy them.
    for (int off = 0; off < kVideoBytes; off++) vid_poke(off, 0);
    headless_keys({kEnter});
    EXPECT_EQ(buttons(20, c.left, c.gap, c.right, nullptr, 1, c.labels), 1);
    EXPECT_EQ(vid_ch(20, c.first_col), c.labels[0]);
    EXPECT_EQ(vid_attr(20, c.first_col), 0x74);
    EXPECT_EQ(vid_ch(20, c.second_col), (unsigned char)std::strchr(c.labels, ';')[1]);
    EXPECT_EQ(vid_attr(20, c.second_col), 0x3F);
  }
}

TEST_F(Screen, ButtonsChoice) {
  headless_keys({kEnter});
  EXPECT_EQ(buttons(5, 0, 0, 79, "Ж/С,Б/К", 3, "a;b;c"), 3);
  headless_keys({kLeft, kEnter});
  EXPECT_EQ(buttons(5, 0, 0, 79, nullptr, 9, "a;b;c"), 2);  // a choice past the end: the last
  headless_keys({kEnter});
  // A choice below 1 becomes the first button.
  EXPECT_EQ(buttons(5, 0, 0, 79, nullptr, 0, "a;b;c"), 1);
  headless_keys({kRight, kRight, kEsc});
  EXPECT_EQ(buttons(5, 0, 0, 79, nullptr, 1, "a;b;c"), 0);
  setcolor("Ж/К,Б/Ч");
  std::string before = screen_bytes();
  // This key is never meant to be read: it must still be pending after both calls.
  headless_keys({kEnter});
  EXPECT_EQ(buttons(5, 0, 0, 79, nullptr, 1, ""), 0);  // nothing to choose: no key read
  EXPECT_EQ(buttons(5, 0, 0, 79, nullptr, 1, nullptr), 0);
  EXPECT_EQ(headless_pending(), 1);
  EXPECT_EQ(first_diff(screen_bytes(), before), -1);
  EXPECT_STREQ(setcolor(""), "Ж/К,Б/Ч");
}

TEST_F(ScreenEditions, AnyKeyPrompt) {
  scrtest::pattern();
  std::string before = screen_bytes();
  scrtest::Snapshot s = scrtest::when_keys_run_out([] { anykey(5); });
  ASSERT_TRUE(s.ok);
  // Only flatin puts the prompt on the row passed in; otherwise it stands on row 23 whatever the
  // argument.
  int row = in_flatin() ? 5 : 23;
  EXPECT_EQ(s.text(row, 17, 47), "Для продолжения работы нажмите любую клавишу...");
  EXPECT_EQ(s.attr(row, 17), 0x0F);
  EXPECT_EQ(s.ch(row, 16), (unsigned char)before[row * 160 + 16 * 2]);  // the row is not cleared
  EXPECT_FALSE(s.cursor.visible);

  setcolor("Ж/К");
  curset(3, 4);
  headless_keys({'x'});
  anykey(5);
  EXPECT_EQ(first_diff(screen_bytes(), before), -1);
  EXPECT_EQ(scr.lastkey, 'x');
  EXPECT_STREQ(setcolor(""), "Ж/К");
  EXPECT_EQ(currow(), 3);
  headless_keys({'x'});
  anykey();
  EXPECT_EQ(first_diff(screen_bytes(), before), -1);
}
