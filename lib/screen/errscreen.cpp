// The screen's part of the error exits (support/errors.h).
#include "platform/keys.h"
#include "platform/video.h"
#include "screen/screen.h"
#include "support/errors.h"

namespace {

// Writes text into video memory from the logical cursor on, as the BIOS
// teletype does: "\n" and "\r" move the cursor, a line that reaches the
// last column wraps, and below the last row the screen scrolls up.
struct Teletype {
  int row, col;

  void scroll() {
    for (int r = 1; r < kScreenRows; r++)
      for (int c = 0; c < kScreenCols; c++) vid_put(r - 1, c, vid_ch(r, c), vid_attr(r, c));
    for (int c = 0; c < kScreenCols; c++) vid_put(kScreenRows - 1, c, ' ', scr.normal);
  }
  void newline() {
    col = 0;
    if (++row >= kScreenRows) {
      scroll();
      row = kScreenRows - 1;
    }
  }
  void put(const char* s) {
    for (; *s; s++) {
      if (*s == '\n') {
        newline();
      } else if (*s == '\r') {
        col = 0;
      } else {
        vid_put(row, col, static_cast<unsigned char>(*s), scr.normal);
        if (++col >= kScreenCols) newline();
      }
    }
  }
};

void stop_screen() {
  setcolor("Б/Ч");
  vprint(24, 0, " ", 1);
}

void report_on_screen(const char* text) {
  curset(23, 0);
  setcolor("Б/Ч");
  vclear(23, 0, 23, 79);
  Teletype tty{23, 0};
  tty.put(text);
  curset(tty.row, tty.col);
  kbd_wait();
}

}  // namespace

extern const ErrScreen Err_on_screen;
const ErrScreen Err_on_screen = {stop_screen, report_on_screen};
