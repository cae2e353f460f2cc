#include <cstring>

#include "scrtest.h"

using scrtest::Screen;

namespace {

struct ColourCase {
  const char* colours;
  bool mono;
  int normal;
  int highlight;  // -1: unchanged
};

const ColourCase kColourCases[] = {
    {"Б/С+,Ж/С+", false, 0x1F, 0x1E},
    {"Ч/Б", false, 0x70, -1},
    {"Б/Г+,Ж/Г+*", false, 0x3F, 0xBE},
    {"Б/С+*", false, 0x9F, -1},
    {"Б/С*+", false, 0x9F, -1},
    {"б/с+", false, 0x1F, -1},
    {"Б/Ч+", false, 0x0F, -1},
    {"X/Б", false, 0x70, -1},      // not a colour letter: black
    {"Б", false, 0x07, -1},        // missing background
    {"Б/", false, 0x07, -1},
    {"Б/С  +", false, 0x17, -1},   // a modifier counts only at positions 3 and 4
    {"Б-С+", false, 0x1F, -1},     // the separator is not looked at
    {"Ж/Б,", false, 0x76, 0x00},   // empty highlight part: black
    {"Б/Г+", true, 0x0F, -1},      // the light background comes before white: lost
    {"С/Г", true, 0x70, -1},
    {"Ч/Б", true, 0x70, -1},
    {"Б/Б+", true, 0x7F, -1},
    {"Б/Г+,Ж/Г+*", true, 0x0F, 0x88},
    {"Ж/К+", true, 0x08, -1},
};

}  // namespace

TEST_F(Screen, ColourStringsGiveAttributes) {
  for (const ColourCase& c : kColourCases) {
    SCOPED_TRACE(c.colours);
    vid_set_monochrome(c.mono);
    scr.highlight = 0x5A;
    EXPECT_STREQ(setcolor(c.colours), c.colours);
    EXPECT_EQ(scr.normal, c.normal);
    EXPECT_EQ(scr.highlight, c.highlight < 0 ? 0x5A : c.highlight);
  }
}

TEST_F(Screen, EmptyColourStringChangesNothing) {
  setcolor("Б/С+,Ж/С+");
  EXPECT_STREQ(setcolor(""), "Б/С+,Ж/С+");
  EXPECT_STREQ(setcolor(nullptr), "Б/С+,Ж/С+");
  EXPECT_EQ(scr.normal, 0x1F);
  EXPECT_EQ(scr.highlight, 0x1E);
  // The current string handed back to setcolor.
  EXPECT_STREQ(setcolor(setcolor("")), "Б/С+,Ж/С+");
}

TEST_F(Screen, LongColourStringKeepsElevenCharacters) {
  EXPECT_STREQ(setcolor("Б/С+,Ж/С+*XYZ"), "Б/С+,Ж/С+*X");
  EXPECT_EQ(std::strlen(setcolor("")), 11u);
  EXPECT_EQ(scr.highlight, 0x9E);
}

TEST(ScreenStart, ColoursBeforeAnySetcolor) {
  // A fresh process: nothing has set a colour yet.
  EXPECT_EXIT(
      {
        bool ok = std::strcmp(setcolor(""), "Б*Ч  ,Ч*Б  ") == 0 && scr.normal == 0 && scr.highlight == 0;
        std::exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}
