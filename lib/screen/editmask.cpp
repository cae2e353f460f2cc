// editmask: hidden input, a star on the screen for every character typed.
#include <cstring>

#include "platform/video.h"
#include "screen/editor.h"
#include "screen/keyboard.h"
#include "screen/screen.h"

int editmask(char* text, int row, int col) {
  int width = static_cast<int>(std::strlen(text));
  for (int k = 0; k < width && col + k < kScreenCols; k++) vid_put(row, col + k, ' ', scr.normal);
  int pos = 0;
  for (;;) {
    int c = col + pos < kScreenCols ? col + pos : kScreenCols - 1;
    curset(row, c);
    int key = inkey(0);
    if (key == 13 || key == 27) return 0;
    if (key == 8) {
      if (pos == 0) {
        errtone();
      } else {
        pos--;
        text[pos] = ' ';
        if (col + pos < kScreenCols) vid_putch(row, col + pos, ' ');
      }
    } else if (key >= 32 && key <= 250) {
      if (width == 0) {
        errtone();
        continue;
      }
      text[pos] = static_cast<char>(key);
      if (col + pos < kScreenCols) vid_putch(row, col + pos, '*');
      // The last place takes every further character, with the tone.
      if (pos == width - 1)
        errtone();
      else
        pos++;
    }
  }
}
