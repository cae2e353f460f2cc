// The hardware cursor and the logical cursor.
#include "platform/keys.h"
#include "platform/video.h"
#include "screen/editstate.h"
#include "screen/screen.h"

static bool started = false;
static int hw_row = 0, hw_col = 0;  // where the hardware cursor was put last

// Row 25 (or any position off the screen) hides the cursor and leaves its
// position; otherwise its shape follows the Insert toggle.
void curset(int row, int col) {
  if (!started) {
    started = true;
    kbd_set_insert(false);  // every run starts in replace mode
    ed_insert = 0;
  }
  if (row < 0 || row >= kScreenRows || col < 0 || col >= kScreenCols) {
    vid_cursor(hw_row, hw_col, false, kbd_insert());
  } else {
    hw_row = row;
    hw_col = col;
    vid_cursor(row, col, true, kbd_insert());
  }
  scr.currow = std::int16_t(row);
  scr.curcol = std::int16_t(col);
  vid_sync();
}

int currow() { return scr.currow; }
int curcol() { return scr.curcol; }
