// The two error exits: the fatal stop and the report that waits for a key.
#include "support/errors.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/codeset.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "platform/video.h"
#include "screen/screen.h"

namespace {

// The code line; "завеpшения" is written with a Latin "p".
const char kCodeLine[] = "Код завеpшения=";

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

}  // namespace

void (*Err_cleanup)() = nullptr;

void Err_stop(const char* message, int code) {
  // An error raised by the screen layer while we draw must not loop back.
  static bool stopping = false;
  if (!stopping) {
    stopping = true;
    setcolor("Б/Ч");
    vprint(24, 0, " ", 1);
  }
  console_restore();

  char number[16];
  std::snprintf(number, sizeof number, "%d", code);
  std::fflush(stdout);
  out_text("\nError: ");
  out_text(message ? message : "");
  out_text(".");
  if (code == 8) {
    out_text("Out of memory...\n");
  } else {
    out_text("\n");
    out_text(kCodeLine);
    out_text(number);
    out_text("\n");
  }
  std::fflush(stdout);
  if (void (*cleanup)() = Err_cleanup) {
    Err_cleanup = nullptr;  // a failure inside it must not come back here
    cleanup();
  }
  // A failure must never look like success to the shell.
  _exit(code > 0 && code <= 255 ? code : 255);
}

int Err_wait(const char* message, int code) {
  curset(23, 0);
  setcolor("Б/Ч");
  vclear(23, 0, 23, 79);

  char number[16];
  std::snprintf(number, sizeof number, "%d", code);
  Teletype tty{23, 0};
  tty.put("\nError: ");
  tty.put(message ? message : "");
  tty.put(".\n");
  tty.put(kCodeLine);
  tty.put(number);
  tty.put("\n");
  curset(tty.row, tty.col);

  kbd_wait();
  return 0;
}

namespace {

std::string named(const char* message, const char* name) {
  std::string text = message ? message : "";
  if (name && *name) text += std::string(" ") + name;
  return text;
}

}  // namespace

void Err_stopname(const char* message, const char* name, int code) { Err_stop(named(message, name).c_str(), code); }

int Err_waitname(const char* message, const char* name, int code) { return Err_wait(named(message, name).c_str(), code); }
