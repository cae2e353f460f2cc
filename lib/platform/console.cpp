// Back-end selection and the headless screen readers.
#include "platform/console.h"

#include "platform/charset.h"
#include "platform/terminal.h"
#include "platform/video.h"

namespace {

bool terminal_on = false;

}  // namespace

bool console_terminal() {
  if (terminal_on) return true;
  if (!term_start()) return false;
  terminal_on = true;
  vid_flush();
  return true;
}

void console_headless() { console_restore(); }

bool console_is_headless() { return !terminal_on; }

void console_restore() {
  if (!terminal_on) return;
  terminal_on = false;
  term_stop();
}

std::string headless_row(int row) {
  if (row < 0 || row >= kScreenRows) return {};
  char line[kScreenCols];
  for (int col = 0; col < kScreenCols; col++) line[col] = static_cast<char>(vid_ch(row, col));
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
