/*
 * Tests drawing on the text screen: boxes, frames, lines, clearing and printing, read back from
 * the video memory. The shape calls take top, left, bottom and right, both ends included. They
 * draw in the colour set by setcolor, except vline, which leaves the attributes alone. Where a
 * call must spare cells, the screen bytes are saved first and compared afterwards.
 */
#include <cstring>

#include "scrtest.h"

using scrtest::cells;
using scrtest::Screen;
using scrtest::screen_bytes;

TEST_F(Screen, BoxDrawsFrameAndFill) {
  scrtest::pattern();
  setcolor("Б/С+");
  vbox(2, 3, 5, 10, 2, ' ');
  EXPECT_EQ(cells(2, 3, 8), "╔══════╗");
  EXPECT_EQ(cells(3, 3, 8), "║      ║");
  EXPECT_EQ(cells(4, 3, 8), "║      ║");
  EXPECT_EQ(cells(5, 3, 8), "╚══════╝");
  for (int r = 2; r <= 5; r++)
    for (int c = 3; c <= 10; c++) EXPECT_EQ(vid_attr(r, c), 0x1F) << r << "," << c;
  vbox(10, 0, 12, 2, 1, '.');
  EXPECT_EQ(cells(10, 0, 3), "┌─┐");
  EXPECT_EQ(cells(11, 0, 3), "│.│");
  EXPECT_EQ(cells(12, 0, 3), "└─┘");
}

TEST_F(Screen, FrameLeavesInterior) {
  scrtest::pattern();
  std::string before = screen_bytes();
  setcolor("Ж/К");
  // vframe colours just its own cells, so characters and attributes inside must match the saved
  // bytes.
  vframe(5, 5, 8, 9, 1);
  EXPECT_EQ(cells(5, 5, 5), "┌───┐");
  EXPECT_EQ(cells(8, 5, 5), "└───┘");
  for (int r = 6; r <= 7; r++) {
    EXPECT_EQ(vid_ch(r, 5), (unsigned char)'\xB3');
    EXPECT_EQ(vid_ch(r, 9), (unsigned char)'\xB3');
    for (int c = 6; c <= 8; c++) {
      EXPECT_EQ(vid_ch(r, c), (unsigned char)before[r * 160 + c * 2]);
      EXPECT_EQ(vid_attr(r, c), (unsigned char)before[r * 160 + c * 2 + 1]);
    }
  }
  EXPECT_EQ(vid_attr(5, 5), 0x46);
}

TEST_F(Screen, LinesWriteCharactersOnly) {
  for (int c = 0; c < 80; c++) vid_put(3, c, 'x', 0x21);
  // Columns 2 to 6 inclusive make five cells; the x on each side shows where the line stops.
  vline(3, 2, 3, 6, 2);
  EXPECT_EQ(cells(3, 1, 7), "x═════x");
  EXPECT_EQ(vid_attr(3, 4), 0x21);
  vline(5, 10, 8, 10, 1);
  for (int r = 5; r <= 8; r++) EXPECT_EQ(vid_ch(r, 10), (unsigned char)'\xB3');
  vid_put(12, 10, 'a', 0x35);
  vline(12, 10, 12, 10, 1);  // a single cell gets the vertical character
  EXPECT_EQ(vid_ch(12, 10), (unsigned char)'\xB3');
  EXPECT_EQ(vid_attr(12, 10), 0x35);
  std::string before = screen_bytes();
  vline(1, 1, 4, 4, 1);  // neither horizontal nor vertical
  EXPECT_EQ(scrtest::first_diff(screen_bytes(), before), -1);
}

TEST_F(Screen, ClearAndBoxesAreClippedToTheScreen) {
  scrtest::pattern();
  std::string before = screen_bytes();
  setcolor("Ч/Г");
  // Of this block rows 23 and 24 and columns 70 to 79 are on the screen.
  vclear(23, 70, 30, 90);
  for (int r = 0; r < 25; r++)
    for (int c = 0; c < 80; c++) {
      bool in = r >= 23 && c >= 70;
      int off = r * 160 + c * 2;
      EXPECT_EQ(vid_ch(r, c), in ? ' ' : (unsigned char)before[off]);
      EXPECT_EQ(vid_attr(r, c), in ? 0x30 : (unsigned char)before[off + 1]);
    }
  vbox(-5, -5, 40, 100, 1, '#');
  EXPECT_EQ(cells(0, 0, 80), std::string(80, '#'));
  EXPECT_EQ(cells(24, 0, 80), std::string(80, '#'));
  // The top edge falls on row -1 and is dropped, not moved down, so row 0 shows the sides.
  vbox(-1, 70, 3, 79, 2, ' ');
  EXPECT_EQ(cells(0, 70, 10), "║        ║");
  EXPECT_EQ(cells(3, 70, 10), "╚════════╝");
  vclear(10, 50, 5, 60);  // bottom above top: nothing
  EXPECT_EQ(vid_ch(10, 50), '#');
}

TEST_F(Screen, PrintStopsAndWraps) {
  struct Case {
    int row, col;
    const char* text;
    int max;
    int col_after, currow, curcol;
    const char* shown;  // cells from (row, col)
  };
  // A position counts as row * 80 + column: 8 * 80 + 85 = 725 is row 9, column 5. A line end stops
  // the print without moving down. At the end of the screen the rest is dropped and the position
  // is row 25, column 0.
  const Case cases[] = {
      {1, 5, "abc\ndef", 4096, 8, 1, 8, "abc"},
      {2, 5, "abc\rdef", 4096, 8, 2, 8, "abc"},
      {3, 5, "abcdef", 4, 9, 3, 9, "abcd"},
      {4, 5, "abc", 0, 5, 4, 5, ""},
      {5, 77, "abc", 4096, 0, 6, 0, "abc"},        // reaches column 79
      {6, 78, "abcde", 4096, 3, 7, 3, "ab"},       // wraps to the next row
      {24, 70, "0123456789ABC", 4096, 0, 25, 0, "0123456789"},
      {8, 85, "ab", 4096, 7, 9, 7, ""},            // column 85 is column 5 of the next row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(vprint(c.row, c.col, c.text, c.max), c.col_after);
    EXPECT_EQ(currow(), c.currow);
    EXPECT_EQ(curcol(), c.curcol);
    if (*c.shown) {
      EXPECT_EQ(cells(c.row, c.col, int(std::strlen(c.shown))), c.shown);
    }
  }
  EXPECT_EQ(cells(7, 0, 3), "cde");
  EXPECT_EQ(cells(9, 5, 2), "ab");
  EXPECT_EQ(vid_ch(24, 79), '9');
  EXPECT_EQ(vid_ch(5, 79), 'c');
}

TEST_F(Screen, PrintUsesNormalAttributeAndClipsAboveTheScreen) {
  setcolor("Ж/С+");
  std::string before = screen_bytes();
  // The start is cell -80 + 75 = -5, so five letters are lost and "f" lands on cell 0.
  vprint(-1, 75, "abcdefgh", 4096);  // row -1 runs on into row 0
  EXPECT_EQ(cells(0, 0, 3), "fgh");
  EXPECT_EQ(vid_attr(0, 1), 0x1E);
  EXPECT_EQ(currow(), 0);
  EXPECT_EQ(curcol(), 3);
  // Three cells of two bytes each were written, so the comparison starts at byte 6.
  EXPECT_EQ(scrtest::first_diff(screen_bytes().substr(6), before.substr(6)), -1);
  // These three start at cells -2400, 2000 and 79000, all outside 0 to 1999.
  vprint(-30, 0, "abc", 4096);
  vprint(25, 0, "abc", 4096);
  vprint(1000, -1000, "abc", 4096);
  EXPECT_EQ(scrtest::first_diff(screen_bytes().substr(6), before.substr(6)), -1);
}
