/*
 * Exercises saving a rectangle of the text screen and bringing it back. A typical test fills the
 * screen with a pattern, takes a block with saves, paints over the area and hands the block to
 * rests, putsave or dropsave. The full screen image, a character and an attribute byte for each
 * cell, is then compared with a copy taken earlier. first_diff answers -1 when two images are
 * equal.
 */
#include <cstring>

#include "scrtest.h"

using scrtest::Screen;
using scrtest::screen_bytes;

TEST_F(Screen, SaveOfOneCell) {
  vid_put(0, 0, 'Q', 0x4E);
  SavedBlock b = saves(0, 0, 0, 0);
  ASSERT_NE(b, nullptr);
  // Two characters for each of top, left, bottom and right, left-justified. A zero coordinate is
  // written as blanks, so this header is blank throughout.
  EXPECT_EQ(std::string(b, 8), "        ");
  EXPECT_EQ(b[8], 'Q');
  EXPECT_EQ((unsigned char)b[9], 0x4E);
  // Cells follow the header as character and attribute; a zero byte closes the block, here at 8 +
  // 2.
  EXPECT_EQ(b[10], '\0');
  vid_put(0, 0, 'x', 0x11);
  rests(b);
  EXPECT_EQ(vid_ch(0, 0), 'Q');
  EXPECT_EQ(vid_attr(0, 0), 0x4E);
}

TEST_F(Screen, DroppedBlockLeavesTheScreen) {
  scrtest::pattern();
  SavedBlock b = saves(2, 2, 10, 70);
  setcolor("Б/К");
  vclear(0, 0, 24, 79);
  std::string cleared = screen_bytes();
  dropsave(b);  // released (the leak check sees it), nothing put back
  dropsave(nullptr);
  EXPECT_EQ(scrtest::first_diff(screen_bytes(), cleared), -1);
}

TEST_F(Screen, SaveRestoreByteForByte) {
  struct Rect { int top, left, bottom, right; const char* header; };
  const Rect rects[] = {
      {3, 5, 10, 40, "3 5 1040"},
      {12, 34, 15, 79, "12341579"},
      {0, 0, 24, 79, "    2479"},
      {-2, -3, 2, 85, "    2 79"},  // partly off the screen: the visible part
      {20, 70, 30, 90, "20702479"},
  };
  for (const Rect& r : rects) {
    SCOPED_TRACE(r.header);
    scrtest::pattern();
    std::string before = screen_bytes();
    SavedBlock b = saves(r.top, r.left, r.bottom, r.right);
    EXPECT_EQ(std::string(b, 8), r.header);
    setcolor("Б/К");
    vclear(r.top, r.left, r.bottom, r.right);
    // Shows that the clearing changed something; otherwise the comparison after rests would prove
    // nothing.
    EXPECT_NE(scrtest::first_diff(screen_bytes(), before), -1);
    rests(b);
    EXPECT_EQ(scrtest::first_diff(screen_bytes(), before), -1);
  }
}

TEST_F(Screen, SaveOffTheScreenHoldsNothing) {
  scrtest::pattern();
  std::string before = screen_bytes();
  SavedBlock b = saves(30, 0, 35, 10);
  // The block still exists but has no cells: the closing zero comes straight after the header.
  EXPECT_EQ(b[8], '\0');
  rests(b);
  b = saves(5, 10, 4, 20);  // bottom above top
  putsave(0, 0, 24, 79, b, 1);
  EXPECT_EQ(scrtest::first_diff(screen_bytes(), before), -1);
  rests(nullptr);
  putsave(0, 0, 1, 1, nullptr, 1);
  EXPECT_EQ(scrtest::first_diff(screen_bytes(), before), -1);
}

TEST_F(Screen, PutsaveCopiesIntoOtherRectangles) {
  scrtest::pattern();
  std::string before = screen_bytes();
  // A row takes 160 bytes, so cell(1, 2) starts at byte 164.
  auto cell = [&](int r, int c) { return before.substr(std::size_t(r * 160 + c * 2), 2); };
  auto now = [](int r, int c) { return std::string{char(vid_ch(r, c)), char(vid_attr(r, c))}; };

  SavedBlock b = saves(0, 0, 1, 2);  // 2 x 3 cells
  putsave(10, 10, 11, 12, b, 0);     // kept for another use
  for (int r = 0; r < 2; r++)
    for (int c = 0; c < 3; c++) EXPECT_EQ(now(10 + r, 10 + c), cell(r, c));

  // A wider rectangle takes the cells in order and no more than the block holds.
  putsave(5, 5, 9, 9, b, 0);
  EXPECT_EQ(now(5, 5), cell(0, 0));
  EXPECT_EQ(now(5, 7), cell(0, 2));
  EXPECT_EQ(now(5, 8), cell(1, 0));
  EXPECT_EQ(now(5, 9), cell(1, 1));
  // Five columns use up five of the six cells on row 5, so the last one opens row 6.
  EXPECT_EQ(now(6, 5), cell(1, 2));
  EXPECT_EQ(now(6, 6), cell(6, 6));
  EXPECT_EQ(now(9, 9), cell(9, 9));

  // Cells of the rectangle off the screen are skipped.
  putsave(24, 77, 25, 79, b, 1);
  EXPECT_EQ(now(24, 77), cell(0, 0));
  EXPECT_EQ(now(24, 79), cell(0, 2));
  EXPECT_EQ(now(23, 77), cell(23, 77));
}

// The areas overlap, so inner also holds part of the first box. Restoring outer first would let
// inner paint that part back.
TEST_F(Screen, BlocksStackAndRestoreInReverse) {
  scrtest::pattern();
  std::string before = screen_bytes();
  SavedBlock outer = saves(2, 2, 12, 40);
  setcolor("Б/С");
  vbox(2, 2, 12, 40, 2, ' ');
  std::string middle = screen_bytes();
  SavedBlock inner = saves(5, 10, 20, 60);
  setcolor("Ж/К");
  vbox(5, 10, 20, 60, 1, ' ');
  rests(inner);
  EXPECT_EQ(scrtest::first_diff(screen_bytes(), middle), -1);
  rests(outer);
  EXPECT_EQ(scrtest::first_diff(screen_bytes(), before), -1);
}
