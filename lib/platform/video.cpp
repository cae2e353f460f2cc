// Video memory: the 80x25 cell array and the cursor, shown on the terminal
// by vid_sync and vid_flush.
#include "platform/video.h"

#include <cstdint>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/terminal.h"

namespace {

unsigned char cells[kVideoBytes];
CursorState cursor{0, 0, true, false};
bool mono = false;

bool dirty = true;
std::int64_t last_draw = -1000;
constexpr int kSyncMs = 40;  // at most 25 refreshes a second

// Long loops that write without ever waiting for a key still show
// progress: every so many writes look whether a refresh is due.
int writes = 0;
constexpr int kWritesPerCheck = 4096;

bool on_screen(int row, int col) {
  return row >= 0 && row < kScreenRows && col >= 0 && col < kScreenCols;
}

void touched() {
  dirty = true;
  if (++writes >= kWritesPerCheck) {
    writes = 0;
    vid_sync();
  }
}

void draw() {
  dirty = false;
  writes = 0;
  if (console_is_headless()) return;
  term_draw(cells, cursor);
  last_draw = clk_ms();
}

}  // namespace

void vid_put(int row, int col, unsigned char ch, unsigned char attr) {
  if (!on_screen(row, col)) return;
  unsigned char* p = cells + row * 160 + col * 2;
  p[0] = ch;
  p[1] = attr;
  touched();
}

void vid_putch(int row, int col, unsigned char ch) {
  if (!on_screen(row, col)) return;
  cells[row * 160 + col * 2] = ch;
  touched();
}

void vid_putattr(int row, int col, unsigned char attr) {
  if (!on_screen(row, col)) return;
  cells[row * 160 + col * 2 + 1] = attr;
  touched();
}

unsigned char vid_ch(int row, int col) {
  return on_screen(row, col) ? cells[row * 160 + col * 2] : 0;
}

unsigned char vid_attr(int row, int col) {
  return on_screen(row, col) ? cells[row * 160 + col * 2 + 1] : 0;
}

void vid_poke(int offset, unsigned char b) {
  if (offset < 0 || offset >= kVideoBytes) return;
  cells[offset] = b;
  touched();
}

unsigned char vid_peek(int offset) {
  return offset >= 0 && offset < kVideoBytes ? cells[offset] : 0;
}

const unsigned char* vid_bytes() { return cells; }

void vid_cursor(int row, int col, bool visible, bool block) {
  if (cursor.row == row && cursor.col == col && cursor.visible == visible &&
      cursor.block == block)
    return;
  cursor = {row, col, visible, block};
  dirty = true;
}

CursorState headless_cursor() { return cursor; }

void vid_sync() {
  if (!dirty || console_is_headless()) return;
  if (clk_ms() - last_draw < kSyncMs) return;
  draw();
}

void vid_flush() { draw(); }

bool vid_monochrome() { return mono; }
void vid_set_monochrome(bool m) { mono = m; }
