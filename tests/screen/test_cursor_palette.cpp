/*
 * Checks the cursor, the beep log, the blanking of zero amounts and the colour list on a headless
 * console. The cursor is read back in two ways: headless_cursor gives what the screen shows,
 * currow and curcol the position last asked for. What happens once per process runs in a child
 * that reports through its exit code.
 */
#include <cstring>
#include <string>

#include "scrtest.h"
#include "screen/editstate.h"

using scrtest::Screen;

TEST(ScreenStart, FirstCursorSetStartsInReplaceMode) {
  EXPECT_EXIT(
      {
        kbd_set_insert(true);
        ed_insert = 1;
        curset(1, 1);
        bool cleared = !kbd_insert() && ed_insert == 0;
        kbd_set_insert(true);
        ed_insert = 1;
        curset(2, 2);  // only the first call resets
        std::exit(cleared && kbd_insert() && ed_insert == 1 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(Screen, CursorPositionShapeAndHiding) {
  kbd_set_insert(false);
  curset(5, 7);
  CursorState c = headless_cursor();
  EXPECT_TRUE(c.visible);
  EXPECT_EQ(c.row, 5);
  EXPECT_EQ(c.col, 7);
  EXPECT_FALSE(c.block);
  kbd_set_insert(true);
  curset(6, 8);
  EXPECT_TRUE(headless_cursor().block);
  kbd_set_insert(false);

  curset(25, 0);
  c = headless_cursor();
  EXPECT_FALSE(c.visible);
  EXPECT_EQ(c.row, 6);  // the position stays
  EXPECT_EQ(currow(), 25);
  EXPECT_EQ(curcol(), 0);
  curset(-1, 3);
  EXPECT_FALSE(headless_cursor().visible);
  EXPECT_EQ(currow(), -1);
}

TEST_F(Screen, BeepIsTheTone) {
  beep(700, 25);
  errtone();
  ASSERT_EQ(spk_log().size(), 2u);
  EXPECT_EQ(spk_log()[0], "700/25");
}

// One digit other than zero, or a minus, keeps the whole text; otherwise each character becomes a
// blank, so the length holds.
TEST_F(Screen, BlankZero) {
  struct Case { const char* in; const char* out; };
  const Case cases[] = {
      {"  0.00", "      "}, {"  0.01", "  0.01"}, {"", ""}, {"000", "   "}, {" . ", "   "}, {"-0.0", "-0.0"},
  };
  for (const Case& c : cases) {
    char buf[16];
    std::strcpy(buf, c.in);
    EXPECT_EQ(blankzero(buf), buf);
    EXPECT_STREQ(buf, c.out) << c.in;
  }
}

TEST_F(Screen, ListPalette) {
  for (bool mono : {false, true}) {
    vid_set_monochrome(mono);
    Marr a = nullptr;
    M_AADD(&a, "first");
    // The palette is appended: 30 entries after the one already there make 31, so its first entry
    // is a[2].
    listpalette(&a);
    ASSERT_EQ(M_ALEN(a), 31);
    EXPECT_STREQ(a[1], "first");
    EXPECT_STREQ(a[2], mono ? "Б/Ч" : "З/Ч");
    EXPECT_STREQ(a[10], mono ? "Б/Ч+,Ч/Б" : "Б/С+,К/Б");
    EXPECT_STREQ(a[11], mono ? "Б/Б+,Ч/Б" : "Б/Г+,К/Б");
    EXPECT_STREQ(a[21], mono ? "Ч/Б,Ч/Б+" : "Ч/Б,К/Б");
    EXPECT_STREQ(a[22], mono ? "Б/Ч+" : "Б/С+");
    for (int i = 23; i <= 31; i++) EXPECT_STREQ(a[i], "     ,     ");
    M_AFREE(&a);
  }
}
