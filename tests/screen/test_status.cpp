#include <cstring>
#include <string>

#include "platform/clock.h"
#include "scrtest.h"
#include "screen/keyboard.h"

using scrtest::cells;
using scrtest::first_diff;
using scrtest::Screen;
using scrtest::screen_bytes;

TEST_F(Screen, StatusEmptyTextBlanksTheRow) {
  scrtest::pattern();
  std::string before = screen_bytes();
  setcolor("Ж/К");
  char text[] = "";
  statmsg(text, 0, "Б/С", 0, 0);
  EXPECT_EQ(cells(23, 0, 80), std::string(80, ' '));
  for (int c = 0; c < 80; c++) EXPECT_EQ(vid_attr(23, c), 0x17);
  EXPECT_EQ(first_diff(screen_bytes().substr(0, 23 * 160), before.substr(0, 23 * 160)), -1);
  EXPECT_EQ(first_diff(screen_bytes().substr(24 * 160), before.substr(24 * 160)), -1);
  EXPECT_TRUE(spk_log().empty());
  EXPECT_STREQ(setcolor(""), "Ж/К");
  EXPECT_EQ(scr.normal, 0x46);
}

TEST_F(Screen, StatusMessageStays) {
  char text[] = "Ждите...   \r\n";
  curset(4, 6);
  statmsg(text, 1, "Б/Ч+*", 0, 0);
  EXPECT_STREQ(text, "Ждите...   \r\n");  // the caller's text is left alone
  EXPECT_EQ(cells(23, 0, 12), "Ждите...    ");
  EXPECT_EQ(vid_attr(23, 0), 0x8F);
  EXPECT_EQ(vid_attr(23, 79), 0x8F);
  ASSERT_EQ(spk_log().size(), 1u);
  EXPECT_EQ(currow(), 4);  // kept
  EXPECT_TRUE(headless_cursor().visible);

  statrow = 2;
  statmsg(text, 0, "Б/Ч", 0, 1);  // quiet, cursor hidden
  EXPECT_EQ(cells(2, 0, 8), "Ждите...");
  EXPECT_EQ(spk_log().size(), 1u);
  EXPECT_FALSE(headless_cursor().visible);
}

TEST_F(Screen, StatusMessageFromReadOnlyText) {
  // A literal lives in read-only memory: trimming it in place would crash.
  statmsg("Запись не найдена   \r\n", 1, "Б/Ч+", 0, 1);
  EXPECT_EQ(cells(23, 0, 20), "Запись не найдена   ");
}

TEST_F(Screen, StatusMessageWaits) {
  scrtest::pattern();
  std::string before = screen_bytes();
  char text[] = "Нет файла";
  std::int64_t t0 = clk_ms();
  statmsg(text, 1, "Б/Ч+", 2, 0);  // no key: two seconds
  EXPECT_GE(clk_ms() - t0, 2000);
  EXPECT_EQ(first_diff(screen_bytes(), before), -1);
  EXPECT_EQ(scr.lastkey, 0);

  headless_keys_after(500, {'y'});
  t0 = clk_ms();
  statmsg(text, 1, "Б/Ч+", 2, 0);  // a key ends the wait and is taken
  EXPECT_LT(clk_ms() - t0, 1000);
  EXPECT_EQ(scr.lastkey, 'y');
  EXPECT_EQ(headless_pending(), 0);
  EXPECT_EQ(first_diff(screen_bytes(), before), -1);

  headless_keys({'z'});
  statmsg(text, 1, "Б/Ч+", -1, 0);  // a poll
  EXPECT_EQ(scr.lastkey, 'z');
  EXPECT_EQ(first_diff(screen_bytes(), before), -1);
}

TEST_F(Screen, StatusMessageLongerThanTheRow) {
  scrtest::pattern();
  std::string before = screen_bytes();
  std::string long_text(100, 'x');
  for (int wait : {0, 1}) {
    SCOPED_TRACE(wait);
    std::string text = long_text;
    statmsg(text.data(), 0, "Б/С", wait, 1);
    if (wait == 0) {
      EXPECT_EQ(cells(23, 0, 80), std::string(80, 'x'));
    }
    // The row below is not the status line's: nothing runs on into it.
    EXPECT_EQ(first_diff(screen_bytes().substr(24 * 160), before.substr(24 * 160)), -1);
  }
  EXPECT_EQ(first_diff(screen_bytes().substr(0, 23 * 160), before.substr(0, 23 * 160)), -1);
}

TEST_F(Screen, StatusRowOffTheScreen) {
  scrtest::pattern();
  std::string before = screen_bytes();
  char text[] = "message";
  for (int row : {-1, 25, 300}) {
    statrow = row;
    statmsg(text, 0, "Б/С", 0, 0);
    statmsg(text, 0, "Б/С", 1, 0);
    EXPECT_EQ(first_diff(screen_bytes(), before), -1) << row;
  }
}

TEST_F(Screen, HintLineLayout) {
  scrtest::pattern();
  hintline(" F2 - запись ; ESC - выход без записи ", 24, 1);
  // 37 characters in 2 items: gap 22, first item at column 10.
  std::string row = std::string(10, ' ') + " F2 - запись " + std::string(22, ' ') + " ESC - выход без записи " +
                    std::string(11, ' ');
  EXPECT_EQ(cells(24, 0, 80), row);
  EXPECT_EQ(vid_attr(24, 0), 0x07);
  EXPECT_EQ(vid_attr(24, 11), 0x0F);   // key part " F2 "
  EXPECT_EQ(vid_attr(24, 13), 0x0F);
  EXPECT_EQ(vid_attr(24, 14), 0x07);   // from the "-" on
  EXPECT_EQ(vid_attr(24, 45), 0x0F);
  EXPECT_EQ(vid_attr(24, 50), 0x07);
  EXPECT_EQ(scr.normal, 0x07);         // the text colour stays

  sethintcolors("Ж/С+,Б/С");
  hintline("A-b;C-d;", 3, 0);  // the ";" at the end adds no item
  // n = 6, k = 2: F = 73, r = 1, e = 36, gap 37, first at 18.
  EXPECT_EQ(cells(3, 18, 3), "A-b");
  EXPECT_EQ(cells(3, 58, 3), "C-d");
  EXPECT_EQ(vid_attr(3, 18), 0x1E);
  EXPECT_EQ(vid_attr(3, 19), 0x17);
  EXPECT_EQ(vid_ch(3, 17), (unsigned char)scrtest::screen_bytes()[3 * 160 + 17 * 2]);

  // A part left empty keeps its default colour.
  sethintcolors(",Б/С");
  hintline("A-b", 4, 0);
  EXPECT_EQ(vid_attr(4, 38), 0x0F);
  EXPECT_EQ(vid_attr(4, 39), 0x17);
  sethintcolors("Ж/С+,");
  hintline("A-b", 4, 0);
  EXPECT_EQ(vid_attr(4, 38), 0x1E);
  EXPECT_EQ(vid_attr(4, 39), 0x07);
  sethintcolors("Ж/С+");  // no comma: the texts in the default
  hintline("A-b", 4, 0);
  EXPECT_EQ(vid_attr(4, 38), 0x1E);
  EXPECT_EQ(vid_attr(4, 39), 0x07);

  std::string before = screen_bytes();
  hintline("", 5, 0);
  hintline(nullptr, 5, 0);
  EXPECT_EQ(first_diff(screen_bytes(), before), -1);
  hintline("", 5, 1);
  EXPECT_EQ(cells(5, 0, 80), std::string(80, ' '));
  EXPECT_EQ(vid_attr(5, 40), 0x07);
}

TEST_F(Screen, HintLineTooLongForTheRow) {
  std::string text;
  for (int i = 0; i < 20; i++) text += "KEY-description;";
  hintline(text.c_str(), 10, 1);
  EXPECT_EQ(cells(10, 0, 16), "KEY-description ");  // gap 1 from column 0
  EXPECT_EQ(cells(10, 64, 16), "KEY-description ");
  EXPECT_EQ(vid_ch(11, 0), 0);  // the rest is cut at an item's end
}

// A line longer than the row first loses the blanks around its items, and
// is spread again; only what does not fit with single blanks is cut, after
// the last item that fits whole.
TEST_F(Screen, HintLineTooLongIsFitted) {
  // Six items of 11 to 17 characters: 81 with their blanks, 86 with the
  // gaps; without the blanks 69 and 5 gaps: 6 columns to spread, gap 2.
  hintline(" F2-запись ; F4-вставить ; F6-снять запрос ; F8-новый запрос ; F9-удалить ; ESC-выход ;", 24, 1);
  EXPECT_EQ(cells(24, 0, 80), "F2-запись  F4-вставить  F6-снять запрос  F8-новый запрос  F9-удалить  ESC-выход ");
  EXPECT_EQ(vid_attr(24, 0), 0x0F);  // the key part still in the key colour
  EXPECT_EQ(vid_attr(24, 2), 0x07);
  // Too long even so: the items that fit whole, at column 0.
  std::string text;
  for (int i = 0; i < 9; i++) text += " F" + std::to_string(i) + "-" + std::string(6, 'x') + " ;";
  hintline(text.c_str(), 10, 1);
  std::string want;
  for (int i = 0; i < 8; i++) want += "F" + std::to_string(i) + "-" + std::string(6, 'x') + " ";
  // F8 does not fit whole: it is left out, not cut.
  EXPECT_EQ(cells(10, 0, 80), want);
}

TEST_F(Screen, KeyHintsPutInKeyNames) {
  scrtest::pattern();
  keyhints(" CR-новая запись ; EQ-запрос ; DR-удалить ; ES-выход ;", 24);
  // " F6-новая запись ", " F8-запрос ", " F9-удалить ", " ESC-выход ":
  // 51 characters, 4 items: gap 7, first at 4.
  std::string row = std::string(4, ' ') + " F6-новая запись " + std::string(7, ' ') + " F8-запрос " +
                    std::string(7, ' ') + " F9-удалить " + std::string(7, ' ') + " ESC-выход " + std::string(4, ' ');
  EXPECT_EQ(cells(24, 0, 80), row);
  EXPECT_EQ(vid_attr(24, 5), 0x0F);
  EXPECT_EQ(vid_attr(24, 7), 0x07);
  EXPECT_EQ(vid_attr(24, 65 + 1), 0x0F);  // "ESC"
  EXPECT_EQ(vid_attr(24, 65 + 4), 0x07);

  keyhints("SU-x;XX-y;A-z;  CTe-w", 10);  // row 10 is not cleared first
  // "Invalid-x", "Invalid-y", "Invalid-z", "  F2e-w": n = 34, k = 4, gap 11, first 6.
  EXPECT_EQ(cells(10, 6, 9), "Invalid-x");
  EXPECT_EQ(cells(10, 26, 9), "Invalid-y");
  EXPECT_EQ(cells(10, 46, 9), "Invalid-z");
  EXPECT_EQ(cells(10, 66, 7), "  F2e-w");

  std::string before = screen_bytes();
  keyhints("", 10);
  keyhints(nullptr, 10);
  EXPECT_EQ(first_diff(screen_bytes(), before), -1);
  keyhints("", 0);
  EXPECT_EQ(cells(0, 0, 80), std::string(80, ' '));
}

TEST_F(Screen, KeyHintsLongTextIsCut) {
  std::string text;
  for (int i = 0; i < 200; i++) text += "ES-выход;";
  keyhints(text.c_str(), 24);  // 255 characters at most: the rest is dropped
  EXPECT_EQ(cells(24, 0, 9), "ESC-выход");
  EXPECT_EQ(vid_ch(24, 10), (unsigned char)'E');
}

TEST_F(Screen, HintColoursAreTheScreenLayersOwn) {
  {
    std::string option = "Ж/С+,Б/С";  // as a form's option text that ends with its run
    sethintcolors(option.c_str());
    option.assign(40, 'x');
  }
  hintline("A-b", 4, 0);
  EXPECT_EQ(vid_attr(4, 38), 0x1E);
  EXPECT_EQ(vid_attr(4, 39), 0x17);
  sethintcolors(hintcolors);
  EXPECT_STREQ(hintcolors, "Ж/С+,Б/С");
  sethintcolors(std::string(100, 'Ж').c_str());  // cut, never past its room
  EXPECT_EQ(std::strlen(hintcolors), std::size_t(kHintColoursSize - 1));
  sethintcolors(nullptr);
  hintline("A-b", 4, 0);
  EXPECT_EQ(vid_attr(4, 38), 0x0F);
  EXPECT_EQ(vid_attr(4, 39), 0x07);
}
