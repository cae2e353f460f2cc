/*
 * Checks the screen memory and cursor calls with no terminal started. The memory is 25 rows of 80
 * cells, two bytes a cell, character first and attribute second, and the same bytes are reached by
 * row and column or by offset. It outlives a single test, so the fixture zeroes it before each
 * one.
 */
#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/video.h"

namespace {

struct Video : testing::Test {
  void SetUp() override {
    for (int off = 0; off < kVideoBytes; off++) vid_poke(off, 0);
  }
  static bool all_zero() {
    const unsigned char* b = vid_bytes();
    for (int i = 0; i < kVideoBytes; i++)
      if (b[i]) return false;
    return true;
  }
};

}  // namespace

TEST_F(Video, CellLayoutIsDos) {
  vid_put(2, 3, 'A', 0x1F);
  // 2 * 160 + 3 * 2 = 326 holds the character, 327 the attribute.
  EXPECT_EQ(vid_peek(2 * 160 + 3 * 2), 'A');
  EXPECT_EQ(vid_peek(2 * 160 + 3 * 2 + 1), 0x1F);
  EXPECT_EQ(vid_ch(2, 3), 'A');
  EXPECT_EQ(vid_attr(2, 3), 0x1F);
  vid_putch(24, 79, 'Z');
  vid_putattr(24, 79, 0x70);
  // The last cell: 24 * 160 + 79 * 2 = 3998.
  EXPECT_EQ(vid_bytes()[3998], 'Z');
  EXPECT_EQ(vid_bytes()[3999], 0x70);
  vid_poke(0, 'q');
  EXPECT_EQ(vid_ch(0, 0), 'q');
}

TEST_F(Video, WritesOutsideTheScreenAreIgnored) {
  const int rows[] = {-1, 25, 1000, -1000};
  // Column 80 of row 0 would work out to offset 160, the first cell of row 1, so a check of the
  // offset alone would let it through.
  const int cols[] = {-1, 80, 1000, -1000};
  for (int r : rows)
    for (int c : {0, 79}) {
      vid_put(r, c, 'X', 7);
      vid_putch(r, c, 'X');
      vid_putattr(r, c, 7);
    }
  for (int c : cols)
    for (int r : {0, 24}) {
      vid_put(r, c, 'X', 7);
      vid_putch(r, c, 'X');
      vid_putattr(r, c, 7);
    }
  for (int off : {-1, -2, 4000, 4001, 1 << 30}) vid_poke(off, 'X');
  EXPECT_TRUE(all_zero());
}

TEST_F(Video, ReadsOutsideGiveZero) {
  // With every byte set, a zero can only come from the range check.
  for (int off = 0; off < kVideoBytes; off++) vid_poke(off, 0xFF);
  EXPECT_EQ(vid_ch(-1, 0), 0);
  EXPECT_EQ(vid_ch(25, 0), 0);
  EXPECT_EQ(vid_attr(0, 80), 0);
  EXPECT_EQ(vid_attr(0, -1), 0);
  EXPECT_EQ(vid_peek(-1), 0);
  EXPECT_EQ(vid_peek(4000), 0);
  EXPECT_EQ(vid_peek(3999), 0xFF);
}

TEST_F(Video, CursorAndMonochrome) {
  vid_cursor(5, 7, true, true);
  CursorState c = headless_cursor();
  EXPECT_EQ(c.row, 5);
  EXPECT_EQ(c.col, 7);
  EXPECT_TRUE(c.visible);
  EXPECT_TRUE(c.block);
  // Row 25 is one below the screen; it is kept as given, not clamped.
  vid_cursor(25, 0, false, false);
  c = headless_cursor();
  EXPECT_EQ(c.row, 25);
  EXPECT_FALSE(c.visible);
  EXPECT_FALSE(c.block);

  EXPECT_FALSE(vid_monochrome());
  vid_set_monochrome(true);
  EXPECT_TRUE(vid_monochrome());
  // SetUp clears only the cells, so the mode is put back by hand.
  vid_set_monochrome(false);
}

TEST_F(Video, SyncAndFlushAreHarmlessHeadless) {
  // Row and column repeat together every 400 steps, so 400 different cells are written, 25 times
  // each, (0, 0) among them.
  for (int i = 0; i < 10000; i++) vid_put(i % 25, i % 80, 'a', 7);  // periodic syncs on the way
  vid_sync();
  vid_flush();
  EXPECT_EQ(vid_ch(0, 0), 'a');
}
