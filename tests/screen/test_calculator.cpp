// The calculator pop-up: its arithmetic, its keys, its window and tape,
// and what it leaves behind.
#include <gtest/gtest.h>

#include <string>

#include "screen/calceval.h"
#include "screen/edittest.h"
#include "screen/popups.h"
#include "support/dstr.h"

using namespace edittest;

namespace {

struct Calculator : EditFixture {};

// Runs the calculator on a script; the text F10 hands back, trimmed, or
// "<none>" when it was closed with Esc.
std::string run_calc(const std::string& script) {
  press(script);
  Dstr r = calc();
  EXPECT_EQ(headless_pending(), 0) << script;
  headless_clear_keys();
  if (!r) return "<none>";
  std::string out = r;
  EXPECT_EQ(out.size(), 31u) << script;
  STRFREE(&r);
  std::size_t a = out.find_first_not_of(' ');
  return a == std::string::npos ? "" : out.substr(a);
}

std::string eval(const char* expr, int precision, bool* ok) {
  Dstr v = nullptr;
  *ok = calc_eval(expr, precision, &v);
  std::string out = v ? v : "";
  STRFREE(&v);
  return out;
}

}  // namespace

TEST_F(Calculator, Expressions) {
  struct Case {
    const char* expr;
    int precision;
    const char* want;  // nullptr: an error
  } cases[] = {
      {"+3*4+2", 5, "14"},
      {"+2+3*4-6/3", 5, "12"},
      {"+2*3*4", 5, "24"},
      {"+100/8/5", 5, "2.5"},
      {"+1.5*1.5", 5, "2.25"},
      {"+0.1+0.2", 5, "0.3"},
      {"-5*3", 5, "-15"},
      {"-0.5", 5, "-0.5"},
      {"+10-2-3", 5, "5"},
      {"+-4", 5, "-4"},
      // A sign right after "*" or "/" belongs to the next number.
      {"+2*-3", 5, "-6"},
      {"+10/-4", 5, "-2.5"},
      {"+3-2*-1", 5, "5"},
      {"+-6/-3*-1", 5, "-2"},
      {"*-2", 5, "-2"},
      {"+3*-", 5, ""},
      {"+2*+3", 5, "6"},
      {"+3/-", 5, nullptr},
      {"*3", 5, "3"},
      {"/4", 5, "4"},
      {"+", 5, ""},
      {"++", 5, ""},
      {"+1/3", 5, "0.33333"},
      {"+2/3", 5, "0.66667"},
      {"+10/4", 0, "3"},
      {"+10/3", 2, "3.33"},
      {"+999999999999999999999999999999*2", 5, "1999999999999999999999999999998"},
      {"+2a", 5, nullptr},
      {"+2 +3", 5, nullptr},
      {"+3**4", 5, nullptr},
      {"+3*/4", 5, nullptr},
      {"+1.2.3", 5, nullptr},
      {"+5/0", 5, nullptr},
      {"+2+3/0.000", 5, nullptr},
      {"+12345678901234567890123456789012", 5, nullptr},  // a factor of 32 characters
  };
  for (const Case& c : cases) {
    bool ok = false;
    std::string v = eval(c.expr, c.precision, &ok);
    if (c.want) {
      EXPECT_TRUE(ok) << c.expr;
      EXPECT_EQ(v, c.want) << c.expr;
    } else {
      EXPECT_FALSE(ok) << c.expr;
    }
  }
}

TEST_F(Calculator, ApplyingToTheResult) {
  Dstr r = nullptr;
  STRCPY(&r, "14");
  EXPECT_TRUE(calc_apply(&r, '/', "4", 5));
  EXPECT_STREQ(r, "3.50000");
  EXPECT_TRUE(calc_apply(&r, '+', "-0.5", 5));
  EXPECT_STREQ(r, "3");
  EXPECT_TRUE(calc_apply(&r, '*', "2.5", 0));
  EXPECT_STREQ(r, "8");
  EXPECT_FALSE(calc_apply(&r, '/', "", 5));  // a zero divisor leaves the result
  EXPECT_STREQ(r, "8");
  EXPECT_FALSE(calc_apply(&r, '/', "0.0", 5));
  EXPECT_STREQ(r, "8");
  STRFREE(&r);
}

TEST_F(Calculator, SessionsReturnedWithF10) {
  struct Case {
    const char* script;
    const char* want;
  } cases[] = {
      {"\"3*4+2\" ENTER F10", "14"},
      {"\"3*4+2\" ENTER \"/4\" ENTER F10", "3.50000"},
      {"\"3*4+2\" ENTER \"/4\" ENTER \"-0.5\" ENTER \"5*2\" ENTER F10", "13"},
      {"\"-5*3\" ENTER F10", "-15"},
      {"\"5\" ENTER \"*-2\" ENTER F10", "-10"},
      {"\"2a\" ENTER F10", ""},
      {"\"6\" ENTER \"2a\" ENTER F10", "6"},
      {"\"6\" ENTER \"/0\" ENTER F10", "6"},
      {"\"6\" ENTER \"2+1/0\" ENTER ESC \"+1\" ENTER F10", "7"},
      {"\"6\" ENTER \"2+1/0\" ENTER \"+1\" ENTER F10", "6"},  // typed over the kept input
      {"F7 \"0\" ENTER \"10/4\" ENTER F10", "3"},
      {"F7 \"2\" ENTER \"10/3\" ENTER F10", "3.33"},
      {"F7 \"2\" ENTER \"2\" ENTER \"/3\" ENTER F10", "0.67"},
      {"F7 \"x\" ENTER \"1/3\" ENTER F10", "0.33333"},  // a precision must be a digit
      {"F7 \"9\" ENTER \"1/3\" ENTER F10", "0.333333333"},
      {"\"5\" ENTER ESC \"7\" ENTER F10", "7"},  // Esc on an empty input clears the tape
      {"\"  8  \" ENTER F10", "8"},
      {"ENTER F10", ""},
      {"\"3\" ENTER UP DOWN CTRL+LEFT CTRL+RIGHT PGUP PGDOWN F2 \"+1\" ENTER F10", "4"},
      {"ESC", "<none>"},
      {"\"5\" ENTER ESC ESC", "<none>"},
      // An input kept after an error is cleared by Esc.
      {"\"2a\" ENTER ESC ESC", "<none>"},
      {"\"2a\" ENTER ESC \"4\" ENTER F10", "4"},
  };
  for (const auto& c : cases) EXPECT_EQ(run_calc(c.script), c.want) << c.script;
}

TEST_F(Calculator, LeavesEverythingAsItWas) {
  for (int r = 0; r < 25; r++)
    for (int c = 0; c < 80; c++) vid_put(r, c, static_cast<unsigned char>('a' + (r * 3 + c) % 26), 0x4E);
  setcolor("Ж/К+,Б/С");
  sethintcolors("Ч/Б,Б/Ч");
  ed_allow = 0;
  ed_arrowsleave = 1;
  curset(7, 9);
  std::string before = screen_image();
  // Typing works although the caller's field was read-only.
  EXPECT_EQ(run_calc("\"1+1\" ENTER UP UP CTRL+RIGHT \"*3\" LEFT \"4\" ENTER F10"), "8");
  EXPECT_EQ(screen_image(), before);
  EXPECT_STREQ(setcolor(""), "Ж/К+,Б/С");
  EXPECT_STREQ(hintcolors, "Ч/Б,Б/Ч");
  EXPECT_EQ(ed_allow, 0);
  EXPECT_EQ(ed_arrowsleave, 1);
  CursorState c = headless_cursor();
  EXPECT_TRUE(c.visible);
  EXPECT_EQ(c.row, 7);
  EXPECT_EQ(c.col, 9);
  EXPECT_EQ(run_calc("\"1\" ENTER ESC ESC"), "<none>");
  EXPECT_EQ(screen_image(), before);
}

TEST_F(Calculator, OpensInsideEveryKeyWait) {
  std::string before = screen_image();
  // Ctrl+K inside the calculator is ignored; Ctrl+R opens the calendar.
  press("CTRL+K \"2\" CTRL+K \"3\" ENTER ESC ESC \"a\"");
  EXPECT_EQ(inkey(0), 'a');
  press("CTRL+K CTRL+R ESC ESC \"b\"");
  EXPECT_EQ(inkey(0), 'b');
  EXPECT_EQ(headless_pending(), 0);
  EXPECT_EQ(screen_image(), before);

  // From a read-only field: the field stays read-only afterwards.
  ed_allow = 0;
  spk_clear_log();
  press("CTRL+K \"5\" ENTER F10 \"x\" ENTER");
  char text[] = "abcd";
  editfld(text, 5, 10, 0, 0, 'C', 0);
  EXPECT_STREQ(text, "abcd");
  EXPECT_EQ(beeps(), 1);
  EXPECT_EQ(ed_allow, 0);
}

TEST_F(Calculator, WindowAndTape) {
  Shot s = snapshot("\"3*4+2\" ENTER \"/4\" ENTER", [] { calc(); });
  ASSERT_TRUE(s.taken);
  // The window at row 18, column 2.
  EXPECT_EQ(s.row(18, 2, 1), "╔");
  EXPECT_EQ(s.row(18, 44, 1), "╗");
  EXPECT_EQ(s.attr(18, 2), 0x17);
  EXPECT_EQ(s.row(19, 4, 6), "      ");
  EXPECT_EQ(s.row(19, 12, 31), std::string(24, ' ') + "3.50000");
  EXPECT_EQ(s.attr(19, 12), 0x70);
  EXPECT_EQ(s.row(20, 3, 41), std::string(41, '\xC4'));
  EXPECT_EQ(s.row(21, 4, 39), std::string(39, ' '));
  EXPECT_EQ(s.row(22, 3, 21), " Tочность <F7> (.5) │");
  EXPECT_EQ(s.attr(22, 20), 0x1F);
  EXPECT_EQ(s.row(23, 23, 1), "╧");
  EXPECT_EQ(s.row(24, 0, 80).find("Перемещение") != std::string::npos, true);
  // The tape, newest lowest, a top edge above it.
  EXPECT_EQ(s.row(17, 2, 43), "│ 14/4=" + std::string(35, ' ') + "│");
  EXPECT_EQ(s.row(16, 2, 43), "│ +3*4+2=" + std::string(33, ' ') + "│");
  EXPECT_EQ(s.row(15, 2, 43), "┌" + std::string(41, '\xC4') + "┐");
  EXPECT_TRUE(s.cursor.visible);
  EXPECT_EQ(s.cursor.row, 21);
  EXPECT_EQ(s.cursor.col, 4);

  // An error shows its mark and keeps the result and the input.
  s = snapshot("\"6\" ENTER \"2a\" ENTER", [] { calc(); });
  EXPECT_EQ(s.row(19, 4, 6), "ОШИБКА");
  EXPECT_EQ(s.attr(19, 4), 0xCE);
  EXPECT_EQ(s.row(19, 12, 31), std::string(30, ' ') + "6");
  EXPECT_EQ(s.row(21, 4, 4), "2a  ");
  s = snapshot("\"6\" ENTER \"/0\" ENTER", [] { calc(); });
  EXPECT_EQ(s.row(19, 4, 6), "ОШИБКА");
  EXPECT_EQ(s.row(19, 12, 31), std::string(30, ' ') + "6");
  s = snapshot("\"6\" ENTER \"2a\" ENTER ESC \"1\" ENTER", [] { calc(); });
  EXPECT_EQ(s.row(19, 4, 6), "      ");
  EXPECT_EQ(s.row(19, 12, 31), std::string(30, ' ') + "7");
}

TEST_F(Calculator, MovingWindow) {
  // Up to row 0: no room for a tape, and its edge does not go off the screen.
  std::string up;
  for (int i = 0; i < 25; i++) up += "UP ";
  Shot s = snapshot("\"1\" ENTER " + up, [] { calc(); });
  ASSERT_TRUE(s.taken);
  EXPECT_EQ(s.row(0, 2, 1), "╔");
  EXPECT_EQ(s.row(1, 12, 31), std::string(30, ' ') + "1");
  EXPECT_EQ(s.cursor.row, 3);
  // Row 1: the edge of the tape on row 0, no entries.
  s = snapshot("\"1\" ENTER " + up + "DOWN", [] { calc(); });
  EXPECT_EQ(s.row(0, 2, 43), "┌" + std::string(41, '\xC4') + "┐");
  EXPECT_EQ(s.row(1, 2, 1), "╔");

  std::string down, right;
  for (int i = 0; i < 10; i++) down += "DOWN ";
  for (int i = 0; i < 50; i++) right += "CTRL+RIGHT ";
  s = snapshot(down + right, [] { calc(); });
  EXPECT_EQ(s.row(19, 37, 1), "╔");
  EXPECT_EQ(s.row(24, 79, 1), "╝");
  EXPECT_EQ(s.row(18, 37, 1), "┌");
  s = snapshot(right + "CTRL+LEFT CTRL+LEFT", [] { calc(); });
  EXPECT_EQ(s.row(18, 35, 1), "╔");
}

TEST_F(Calculator, PagingTheTape) {
  // Window on row 3: two tape lines fit above it.
  std::string script;
  for (int i = 0; i < 15; i++) script += "UP ";
  script += "\"1\" ENTER \"2\" ENTER \"3\" ENTER \"4\" ENTER ";
  Shot s = snapshot(script, [] { calc(); });
  ASSERT_TRUE(s.taken);
  EXPECT_EQ(s.row(2, 2, 43), "│ 6+4=" + std::string(36, ' ') + "│");
  EXPECT_EQ(s.row(1, 2, 43), "│ 3+3=" + std::string(36, ' ') + "\x18");
  EXPECT_EQ(s.row(0, 2, 1), "┌");
  s = snapshot(script + "PGUP", [] { calc(); });
  EXPECT_EQ(s.row(2, 2, 43), "│ 3+3=" + std::string(36, ' ') + "\x19");
  EXPECT_EQ(s.row(1, 2, 43), "│ 1+2=" + std::string(36, ' ') + "\x18");
  s = snapshot(script + "PGUP PGUP PGUP PGUP", [] { calc(); });
  EXPECT_EQ(s.row(2, 2, 43), "│ 1+2=" + std::string(36, ' ') + "\x19");
  EXPECT_EQ(s.row(1, 2, 43), "│ +1=" + std::string(37, ' ') + "│");
  s = snapshot(script + "PGUP PGUP PGDOWN PGDOWN PGDOWN", [] { calc(); });
  EXPECT_EQ(s.row(2, 2, 43), "│ 6+4=" + std::string(36, ' ') + "│");
  // Esc clearing the input shows the newest entries again.
  s = snapshot(script + "PGUP PGUP \"2a\" ENTER ESC", [] { calc(); });
  EXPECT_EQ(s.row(2, 2, 43), "│ 6+4=" + std::string(36, ' ') + "│");
  EXPECT_EQ(s.row(4, 4, 6), "      ");
  // With fewer entries than fit, PgUp does nothing.
  s = snapshot("\"1\" ENTER \"2\" ENTER PGUP", [] { calc(); });
  EXPECT_EQ(s.row(17, 2, 43), "│ 1+2=" + std::string(36, ' ') + "│");
  EXPECT_EQ(s.row(16, 2, 43), "│ +1=" + std::string(37, ' ') + "│");
}
