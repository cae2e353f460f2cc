// The status line: a message on the status row, left there or shown for
// a few seconds.
#include <string>

#include "platform/video.h"
#include "screen/dialogutil.h"
#include "screen/keyboard.h"
#include "screen/status.h"

int statrow = 23;

void statmsg(const char* text, int keepcursor, const char* colours, int wait, int quiet) {
  int row = keepcursor ? currow() : 25, col = curcol();
  curset(25, col);
  SavedColours caller;
  SavedBlock under = saves(statrow, 0, statrow, kScreenCols - 1);
  setcolor(colours);
  vclear(statrow, 0, statrow, kScreenCols - 1);
  if (!text || !*text) {
    caller.restore();
    dropsave(under);
    curset(row, col);
    return;
  }
  if (!quiet) errtone();
  std::string shown = text;  // the caller's text stays as it is
  while (!shown.empty() && (shown.back() == ' ' || shown.back() == '\r' || shown.back() == '\n'))
    shown.pop_back();
  // Cut at the end of the row: only the status row is put back afterwards.
  vprint_row(statrow, 0, shown.c_str());
  caller.restore();
  if (wait != 0) {
    inkey(wait);
    rests(under);
  } else {
    dropsave(under);
  }
  curset(row, col);
}
