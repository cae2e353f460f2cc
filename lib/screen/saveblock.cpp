// Saved screen rectangles. A block is "TTLLBBRR" (each number ITOAL width
// 2), the cells row by row as in video memory, and a NUL. Only the part of
// the rectangle that lies on the screen is saved, and the header names that
// part, so the header always reads back and tells how many cells follow.
#include <algorithm>
#include <cstring>

#include "platform/video.h"
#include "screen/screen.h"
#include "support/dstr.h"
#include "support/memory.h"

struct Rect { int top, left, bottom, right; };

static int rect_rows(const Rect& r) { return std::max(r.bottom - r.top + 1, 0); }
static int rect_cols(const Rect& r) { return std::max(r.right - r.left + 1, 0); }

static Rect header_of(const char* block) {
  int v[4];
  for (int i = 0; i < 4; i++) {
    char field[3] = {block[2 * i], block[2 * i + 1], '\0'};
    v[i] = STRTOI(field);
  }
  return {v[0], v[1], v[2], v[3]};
}

SavedBlock saves(int top, int left, int bottom, int right) {
  Rect r = {std::max(top, 0), std::max(left, 0), std::min(bottom, kScreenRows - 1),
            std::min(right, kScreenCols - 1)};
  if (r.top > r.bottom || r.left > r.right) r = {0, 0, -1, -1};  // nothing on the screen
  int rows = rect_rows(r), cols = rect_cols(r);
  std::size_t cells = std::size_t(rows) * cols;
  char* block = (char*)mem_alloc(2 * cells + 10, "saves:");
  ITOAL(block, r.top, 2);
  ITOAL(block + 2, r.left, 2);
  ITOAL(block + 4, r.bottom, 2);
  ITOAL(block + 6, r.right, 2);
  unsigned char* p = (unsigned char*)block + 8;
  for (int row = r.top; row <= r.bottom; row++)
    for (int col = r.left; col <= r.right; col++) {
      *p++ = vid_ch(row, col);
      *p++ = vid_attr(row, col);
    }
  *p = '\0';
  return block;
}

// Puts the block's cells into the rectangle row by row, at most as many as
// the block holds; cells of the rectangle off the screen are skipped.
static void put_cells(const char* block, int top, int left, int bottom, int right) {
  Rect held = header_of(block);
  long avail = long(rect_rows(held)) * rect_cols(held);
  const unsigned char* p = (const unsigned char*)block + 8;
  for (int row = top; row <= bottom && avail > 0; row++)
    for (int col = left; col <= right && avail > 0; col++, avail--, p += 2)
      vid_put(row, col, p[0], p[1]);
  vid_sync();
}

void rests(SavedBlock block) {
  if (!block) return;
  Rect r = header_of(block);
  put_cells(block, r.top, r.left, r.bottom, r.right);
  mem_free(block);
}

void dropsave(SavedBlock block) { mem_free(block); }

void putsave(int top, int left, int bottom, int right, SavedBlock block, int release) {
  if (!block) return;
  put_cells(block, top, left, bottom, right);
  if (release) mem_free(block);
}
