// The screen saver: the screen goes black, stars twinkle, a word wanders.
// It ends as soon as a key is waiting and puts the screen back.
#include <cstdint>
#include <random>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "platform/video.h"
#include "screen/saver.h"
#include "screen/screen.h"

static const char kWord[] = "flatout";  // 7 characters
static constexpr int kStars = 60;

// Waits ms milliseconds; true at once when a key is waiting.
static bool pause(int ms) {
  std::int64_t end = clk_ms() + ms;
  for (;;) {
    if (kbd_ready()) return true;
    std::int64_t left = end - clk_ms();
    if (left <= 0) return false;
    clk_sleep(int(left < 10 ? left : 10));
  }
}

struct Star { int row, col; };

static void put(const Star& s, unsigned char ch, unsigned char attr) {
  vid_put(s.row, s.col, ch, attr);
  vid_sync();
}

static void putch(const Star& s, unsigned char ch) {
  vid_putch(s.row, s.col, ch);
  vid_sync();
}

static void run(std::minstd_rand& rnd) {
  Star stars[kStars] = {};
  // Row 24 and column 79 stay empty.
  auto place = [&](Star& s) {
    s.col = int(rnd() % 79);
    s.row = int(rnd() % 24);
  };
  for (Star& s : stars) {
    place(s);
    if (pause(50)) return;
    put(s, 0xFA, 0x0B);
  }
  bool shown = false;
  Star word = {};
  while (!kbd_ready()) {
    Star& a = stars[rnd() % kStars];
    Star& b = stars[rnd() % kStars];
    unsigned n = unsigned(rnd() % 15);
    put(a, 0x04, 0x0F);
    if (pause(200)) return;
    putch(a, 0xFE);
    put(b, 0x07, 0x0F);
    if (pause(200)) return;
    putch(a, 0x0F);
    putch(b, 0x00);
    if (pause(300)) return;
    putch(a, 0x00);
    place(a);
    place(b);
    put(a, 0xFA, 0x0B);
    if (pause(500)) return;
    put(b, 0xFA, 0x0B);
    if (pause(500)) return;
    if (n == 1 || !shown) {
      unsigned char colour = (unsigned char)(rnd() % 15);
      if (colour == 0) colour = 0x8B;
      if (shown)
        for (int i = 0; i < 7; i++) vid_putch(word.row, word.col + i, 0);
      word.col = int(rnd() % 72);
      word.row = int(rnd() % 24);
      for (int i = 0; i < 7; i++) vid_put(word.row, word.col + i, (unsigned char)kWord[i], colour);
      vid_sync();
      shown = true;
    }
  }
}

void screensaver() {
  // Headless with no key to come, the saver would wait for ever: end the
  // run as every wait without a limit does, before the screen changes.
  if (console_is_headless() && headless_pending() == 0) kbd_wait();
  int row = currow(), col = curcol();
  curset(25, 0);
  SavedBlock screen = saves(0, 0, kScreenRows - 1, kScreenCols - 1);
  unsigned char normal = scr.normal;
  scr.normal = 0;
  vclear(0, 0, kScreenRows - 1, kScreenCols - 1);
  DateTime now = clk_now();
  std::minstd_rand rnd(unsigned(clk_ms()) ^ unsigned(now.second + 60 * (now.minute + 60 * now.hour)) ^ 1u);
  run(rnd);
  rests(screen);
  scr.normal = normal;
  curset(row, col);
}
