/*
 * Exercises the console back end that works without a terminal: keys come from a queue the test
 * fills, the screen is memory read back as UTF-8 text, timed waits move a clock forward, and tones
 * go to a log. The key queue, Insert toggle and screen outlive a test, so the fixture resets them
 * before each one. Tests that touch the tone log or the fixed date undo that themselves.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "platform/speaker.h"
#include "platform/video.h"
#include "u8.h"

namespace {

struct Headless : testing::Test {
  void SetUp() override {
    headless_clear_keys();
    kbd_set_insert(false);
    // Zeroed cells read back as spaces, which is why the expected rows are padded with them.
    for (int off = 0; off < kVideoBytes; off++) vid_poke(off, 0);
  }
};

// Each byte fills one cell, which works because plain literals are CP866. The cast keeps bytes
// above 0x7F from turning negative where char is signed.
void put_text(int row, int col, const char* s) {
  for (; *s; s++) vid_put(row, col++, static_cast<unsigned char>(*s), 0x07);
}

}  // namespace

TEST_F(Headless, StartsHeadless) { EXPECT_TRUE(console_is_headless()); }

TEST_F(Headless, ScreenTextShowsCyrillicAndBoxes) {
  put_text(0, 0, "╔═══╗");
  put_text(1, 0, "║Да ║ Ёлка №5");
  put_text(2, 0, "╚═══╝░▒▓█");
  vid_put(3, 79, 0x01, 0x07);  // a control code shows its picture
  // Rows are 80 characters wide, here 5 + 75. The byte length is larger, since box characters take
  // three bytes each in UTF-8.
  std::string row0 = U8(u8"╔═══╗") + std::string(75, ' ');
  EXPECT_EQ(headless_row(0), row0);
  EXPECT_EQ(headless_row(1), U8(u8"║Да ║ Ёлка №5") + std::string(67, ' '));
  EXPECT_EQ(headless_row(2), U8(u8"╚═══╝░▒▓█") + std::string(71, ' '));
  const std::string smiley = U8(u8"☺");
  EXPECT_EQ(headless_row(3), std::string(79, ' ') + smiley);
  EXPECT_EQ(headless_row(25), "");
  EXPECT_EQ(headless_row(-1), "");

  std::string text = headless_text();
  // The last row ends in a newline too, so 25 rows give 25 of them.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
  EXPECT_EQ(text.substr(0, row0.size() + 1), row0 + "\n");
}

TEST_F(Headless, KeysComeInOrder) {
  headless_keys({1059, 'a', 13});
  // A second call appends to the queue, giving 3 + 1 keys.
  headless_keys({27});
  EXPECT_EQ(headless_pending(), 4);
  EXPECT_TRUE(kbd_ready());
  EXPECT_EQ(kbd_read(-1), 1059);
  EXPECT_EQ(kbd_read(0), 'a');
  EXPECT_EQ(kbd_read(500), 13);
  kbd_wait();  // a key is there: returns without taking it
  EXPECT_EQ(headless_pending(), 1);
  EXPECT_EQ(kbd_read(-1), 27);
  EXPECT_FALSE(kbd_ready());
  EXPECT_EQ(kbd_read(0), 0);
  headless_keys({1, 2});
  headless_clear_keys();
  EXPECT_EQ(headless_pending(), 0);
}

TEST_F(Headless, TimedWaitReturnsAtOnceAndTheClockMovesOn) {
  std::int64_t t0 = clk_ms();
  // The result 0 means that the time ran out with no key.
  EXPECT_EQ(kbd_read(2000), 0);
  std::int64_t t1 = clk_ms();
  EXPECT_GE(t1 - t0, 2000);
  EXPECT_LT(t1 - t0, 2000 + 1000);  // no real waiting
  clk_sleep(60000);
  EXPECT_GE(clk_ms() - t1, 60000);
  EXPECT_EQ(kbd_read(0), 0);  // a poll does not move the clock
}

TEST_F(Headless, InsertKeyFlipsTheToggle) {
  EXPECT_FALSE(kbd_insert());
  headless_keys({1082, 'x', 1082});
  EXPECT_EQ(kbd_read(-1), 1082);
  // Two Insert presses were queued, yet the toggle is on: it flips when a key is read, not when it
  // is queued.
  EXPECT_TRUE(kbd_insert());
  EXPECT_EQ(kbd_read(-1), 'x');
  EXPECT_TRUE(kbd_insert());
  EXPECT_EQ(kbd_read(-1), 1082);
  EXPECT_FALSE(kbd_insert());
  kbd_set_insert(true);
  EXPECT_TRUE(kbd_insert());
}

TEST_F(Headless, WaitWithoutLimitOnEmptyQueueEndsTheRun) {
  // EXPECT_EXIT runs its statement in a child process, so the exit does not end the test run and
  // keys queued there never reach the parent.
  EXPECT_EXIT(kbd_read(-1), testing::ExitedWithCode(3), "key script ran out");
  EXPECT_EXIT(kbd_wait(), testing::ExitedWithCode(3), "key script ran out");
  EXPECT_EXIT(
      {
        headless_keys({'a'});
        kbd_read(-1);
        kbd_read(-1);
      },
      testing::ExitedWithCode(3), "key script ran out");
}

// A key script's run: the first wait that finds the keys used up gets Esc,
// whichever kind of wait it is; the next one ends the run with the screen.
TEST_F(Headless, ScriptEndGivesOneEscThenEndsWithTheScreen) {
  struct Case {
    const char* what;
    void (*first)();  // takes the Esc, or leaves it waiting
  } cases[] = {
      {"read", [] { EXPECT_EQ(kbd_read(-1), 27); }},
      {"wait", [] {
         kbd_wait();
         EXPECT_EQ(kbd_read(0), 27);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The exit codes tell the stages apart: 9 means the scripted key did not arrive, 8 that the
    // Esc check failed, 0 that the last wait returned. HasFailure() is asked because a failed
    // EXPECT in the child would not count in the parent.
    EXPECT_EXIT(
        {
          headless_escape_at_end(true);
          put_text(3, 5, "LAST SCREEN");
          headless_keys({'a'});
          if (kbd_read(-1) != 'a') std::exit(9);
          c.first();
          if (testing::Test::HasFailure()) std::exit(8);
          kbd_read(-1);
          std::exit(0);
        },
        testing::ExitedWithCode(3), "key script ran out(.|\n)*     LAST SCREEN");
  }
  headless_escape_at_end(false);
}

TEST_F(Headless, ToneLog) {
  // The fixture does not clear this log, so entries from earlier tests would upset the count.
  spk_clear_log();
  spk_tone(700, 25);
  spk_tone(440, 100);
  ASSERT_EQ(spk_log().size(), 2u);
  EXPECT_EQ(spk_log()[0], "700/25");
  EXPECT_EQ(spk_log()[1], "440/100");
  spk_clear_log();
  EXPECT_TRUE(spk_log().empty());
}

TEST_F(Headless, FixedDate) {
  DateTime d{2024, 2, 29, 23, 59, 58};
  clk_fix(&d);
  DateTime n = clk_now();
  EXPECT_EQ(n.year, 2024);
  EXPECT_EQ(n.month, 2);
  EXPECT_EQ(n.day, 29);
  EXPECT_EQ(n.second, 58);
  // A null pointer releases the fixed date, so only ranges can be checked from here on.
  clk_fix(nullptr);
  n = clk_now();
  EXPECT_GE(n.year, 2024);
  EXPECT_TRUE(n.month >= 1 && n.month <= 12);
  EXPECT_TRUE(n.day >= 1 && n.day <= 31);
}

TEST_F(Headless, RestoreIsSafeWhenHeadless) {
  console_restore();
  console_restore();
  EXPECT_TRUE(console_is_headless());
  // Not a terminal under the test runner's pipes, or the placeholder back end.
  if (!isatty(0) || !isatty(1)) {
    // One of the two descriptors not being a terminal is enough for a refusal, and the headless
    // state must survive the attempt.
    EXPECT_FALSE(console_terminal());
    EXPECT_TRUE(console_is_headless());
  }
}
