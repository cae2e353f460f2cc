// Back-end selection and the headless screen readers.
#include "platform/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/charset.h"
#include "platform/terminal.h"
#include "platform/video.h"

namespace {

bool terminal_on = false;
int saved_out = -1;  // standard output while the screen borrows it

// Standard output becomes the controlling terminal; false when there is none.
bool borrow_output() {
  int tty = open("/dev/tty", O_WRONLY | O_CLOEXEC);
  if (tty < 0) return false;
  // Text still buffered belongs to the original output, so it goes out before descriptor 1 becomes
  // the terminal.
  std::fflush(stdout);
  saved_out = dup(STDOUT_FILENO);
  bool ok = saved_out >= 0 && dup2(tty, STDOUT_FILENO) >= 0;
  close(tty);
  // When dup worked but dup2 failed, the copy is dropped; -1 then makes give_back_output do
  // nothing.
  if (!ok && saved_out >= 0) close(saved_out), saved_out = -1;
  return ok;
}

void give_back_output() {
  if (saved_out < 0) return;
  // Flushed while descriptor 1 is still the terminal, or buffered screen output would land in the
  // file.
  std::fflush(stdout);
  dup2(saved_out, STDOUT_FILENO);
  close(saved_out);
  saved_out = -1;
}

}  // namespace

bool console_terminal() {
  if (terminal_on) return true;
  if (!isatty(STDIN_FILENO)) return false;
  if (!isatty(STDOUT_FILENO) && !borrow_output()) return false;
  if (!term_start()) {
    give_back_output();
    return false;
  }
  terminal_on = true;
  vid_flush();
  return true;
}

void console_headless() { console_restore(); }

bool console_is_headless() { return !terminal_on; }

void console_restore() {
  if (!terminal_on) return;
  // Cleared first, so a repeated or nested call returns at once; the terminal is stopped before
  // standard output is switched back.
  terminal_on = false;
  term_stop();
  give_back_output();
}

std::string headless_row(int row) {
  if (row < 0 || row >= kScreenRows) return {};
  char line[kScreenCols];
  for (int col = 0; col < kScreenCols; col++) line[col] = static_cast<char>(vid_ch(row, col));
  // The explicit length keeps a cell holding code 0 from cutting the row short.
  return cp866_glyphs_to_utf8(std::string_view(line, kScreenCols));
}

std::string headless_text() {
  std::string text;
  for (int row = 0; row < kScreenRows; row++) {
    text += headless_row(row);
    text += '\n';
  }
  return text;
}
