// termdemo [log]: the terminal back end by itself. Draws a title row and
// a box with Cyrillic text, shows the code of every key and appends it to
// the log (one code a line, after a first line "ready <pid>"); Up and Down
// move the cursor a row; Esc ends it.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "demo.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "platform/video.h"

namespace {

void text(int row, int col, const char* s, unsigned char attr) {
  for (; *s; s++, col++) vid_put(row, col, static_cast<unsigned char>(*s), attr);
}

void box(int top, int left, int bottom, int right, unsigned char attr) {
  for (int r = top; r <= bottom; r++)
    for (int c = left; c <= right; c++) {
      unsigned char ch = ' ';
      bool edge_r = r == top || r == bottom, edge_c = c == left || c == right;
      if (edge_r && edge_c)
        ch = r == top ? (c == left ? 0xC9 : 0xBB) : (c == left ? 0xC8 : 0xBC);
      else if (edge_r)
        ch = 0xCD;
      else if (edge_c)
        ch = 0xBA;
      vid_put(r, c, ch, attr);
    }
}

}  // namespace

int main(int argc, char** argv) {
  if (!demo::start("termdemo", argc, argv)) return 2;
  for (int r = 0; r < kScreenRows; r++)
    for (int c = 0; c < kScreenCols; c++) vid_put(r, c, ' ', 0x07);
  text(0, 2, "Проверка терминала", 0x07);
  text(0, 71, " Замена  ", 0x3E);
  box(2, 10, 8, 49, 0x1F);
  text(4, 13, "Привет, мир! Ёлки-палки", 0x1E);
  text(6, 13, "Esc - выход", 0x1B);
  text(24, 0, "\x01\x02 ░▒▓█ №", 0x4F);
  int row = 6;
  vid_cursor(row, 13, true, false);
  vid_flush();
  demo::log_line("ready " + std::to_string(getpid()));
  for (;;) {
    int k = kbd_read(-1);
    demo::log_line(std::to_string(k));
    char buf[32];
    std::snprintf(buf, sizeof buf, "Клавиша: %-6d", k);
    text(10, 13, buf, 0x0A);
    if (k == 1072 && row > 0) row--;
    if (k == 1080 && row < kScreenRows - 1) row++;
    vid_cursor(row, 13, true, false);
    if (k == 27) break;
  }
  console_restore();
  return 0;
}
