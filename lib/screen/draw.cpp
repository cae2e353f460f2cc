// Boxes, frames, lines, clearing and printing. Every cell goes through the
// platform's video memory, which ignores cells off the screen; the loops
// are limited to the screen as well so that wild coordinates cost nothing.
#include <algorithm>

#include "platform/video.h"
#include "screen/screen.h"

// Per style: top-left, top, top-right, right, bottom-right, bottom,
// bottom-left, left.
static const char kFrames[2][9] = {"┌─┐│┘─└│", "╔═╗║╝═╚║"};

static const char* frame_chars(int style) { return kFrames[style == 2 ? 1 : 0]; }

static int row_lo(int r) { return std::max(r, 0); }
static int row_hi(int r) { return std::min(r, kScreenRows - 1); }
static int col_lo(int c) { return std::max(c, 0); }
static int col_hi(int c) { return std::min(c, kScreenCols - 1); }

static void hline(int row, int from, int to, unsigned char ch, unsigned char attr) {
  if (row < 0 || row >= kScreenRows) return;
  for (int c = col_lo(from); c <= col_hi(to); c++) vid_put(row, c, ch, attr);
}

static void vertline(int col, int from, int to, unsigned char ch, unsigned char attr) {
  if (col < 0 || col >= kScreenCols) return;
  for (int r = row_lo(from); r <= row_hi(to); r++) vid_put(r, col, ch, attr);
}

static void frame(int top, int left, int bottom, int right, int style) {
  const unsigned char* f = (const unsigned char*)frame_chars(style);
  unsigned char a = scr.normal;
  vid_put(top, left, f[0], a);
  hline(top, left + 1, right - 1, f[1], a);
  vid_put(top, right, f[2], a);
  vertline(right, top + 1, bottom - 1, f[3], a);
  vid_put(bottom, right, f[4], a);
  vid_put(bottom, left, f[6], a);
  hline(bottom, left + 1, right - 1, f[5], a);
  vertline(left, top + 1, bottom - 1, f[7], a);
}

void vbox(int top, int left, int bottom, int right, int style, int fill) {
  for (int r = row_lo(top + 1); r <= row_hi(bottom - 1); r++)
    hline(r, left + 1, right - 1, (unsigned char)fill, scr.normal);
  frame(top, left, bottom, right, style);
  vid_sync();
}

void vframe(int top, int left, int bottom, int right, int style) {
  frame(top, left, bottom, right, style);
  vid_sync();
}

void vline(int top, int left, int bottom, int right, int style) {
  const unsigned char* f = (const unsigned char*)frame_chars(style);
  if (top == bottom && top >= 0 && top < kScreenRows)
    for (int c = col_lo(left); c <= col_hi(right); c++) vid_putch(top, c, f[1]);
  if (left == right && left >= 0 && left < kScreenCols)
    for (int r = row_lo(top); r <= row_hi(bottom); r++) vid_putch(r, left, f[3]);
  vid_sync();
}

void vclear(int top, int left, int bottom, int right) {
  for (int r = row_lo(top); r <= row_hi(bottom); r++) hline(r, left, right, ' ', scr.normal);
  vid_sync();
}

// Cell positions run on from column 79 to column 0 of the next row, as
// offsets in video memory do; a start beyond column 79 counts the same way.
int vprint(int row, int col, const char* text, int max) {
  long p = long(row) * kScreenCols + col;
  const long end = long(kScreenRows) * kScreenCols;
  int n = 0;
  if (text) {
    for (; n < max && p < end; n++, p++) {
      unsigned char c = (unsigned char)text[n];
      if (c == '\0' || c == '\r' || c == '\n') break;
      if (p >= 0) vid_put(int(p / kScreenCols), int(p % kScreenCols), c, scr.normal);
    }
  }
  // Floor division, so that a start left of the screen still gives a column 0-79.
  long r = p >= 0 ? p / kScreenCols : -((-p + kScreenCols - 1) / kScreenCols);
  long c = p - r * kScreenCols;
  scr.currow = std::int16_t(r);
  scr.curcol = std::int16_t(c);
  vid_sync();
  return int(c);
}
