// The calendar pop-up: layout of the three months, moving, and what it
// leaves behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/clock.h"
#include "screen/edittest.h"
#include "screen/popups.h"

using namespace edittest;

namespace {

struct Calendar : EditFixture {
  void TearDown() override {
    clk_fix(nullptr);
    EditFixture::TearDown();
  }
};

void fix_date(int year, int month, int day) {
  DateTime dt{year, month, day, 12, 0, 0};
  clk_fix(&dt);
}

Shot open_calendar(const std::string& script) {
  return snapshot(script, [] { calendar(); });
}

// Where day d of a month whose first day falls on weekday first (0 Sunday)
// stands in box k: Monday to Sunday down, one column of three per week.
struct Place {
  int row, col;
};
Place place(int k, int first, int d) {
  int index = (first + 6) % 7 + d - 1;
  return {13 + index % 7, 9 + 24 * k + 3 * (index / 7)};
}

// Sakamoto's rule, 0 Sunday.
int first_weekday(int year, int month) {
  static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  int y = month < 3 ? year - 1 : year;
  return (y + y / 4 - y / 100 + y / 400 + t[month - 1] + 1) % 7;
}

int days_in(int year, int month) {
  static const int n[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : n[month - 1];
}

std::string two(int d) {
  char b[4];
  std::snprintf(b, sizeof b, "%2d", d);
  return b;
}

// Checks box k against the month: its title, every day in its place and
// colour, nothing past the last day.
void expect_month(const Shot& s, int k, int year, int month, const char* name, int selected) {
  SCOPED_TRACE(std::string(name) + " " + std::to_string(year));
  int x = 24 * k;
  std::string title = std::string(name) + " " + std::to_string(year) + " г.";
  EXPECT_EQ(s.row(11, 7 + x, static_cast<int>(title.size())), title);
  EXPECT_EQ(s.row(13, 6 + x, 3), "Пн.");
  EXPECT_EQ(s.row(19, 6 + x, 3), "Вс.");
  EXPECT_EQ(s.attr(13, 6 + x), 0x71);
  EXPECT_EQ(s.row(10, 5 + x, 1), "╔");
  EXPECT_EQ(s.row(12, 6 + x, 3), "───");
  int first = first_weekday(year, month), n = days_in(year, month);
  for (int d = 1; d <= n; d++) {
    Place p = place(k, first, d);
    EXPECT_EQ(s.row(p.row, p.col, 2), two(d)) << d;
    unsigned char want = d == selected ? 0x0E : p.row >= 18 ? 0x74 : 0x70;
    EXPECT_EQ(s.attr(p.row, p.col + 1), want) << d;
  }
  for (int d = n + 1; d <= 31; d++) {
    Place p = place(k, first, d);
    if (p.col < 27 + x) {
      EXPECT_EQ(s.row(p.row, p.col, 2), "  ") << d;
    }
  }
}

}  // namespace

TEST_F(Calendar, ThreeMonthsAroundToday) {
  fix_date(2024, 1, 15);
  Shot s = open_calendar("");
  ASSERT_TRUE(s.taken);
  expect_month(s, 0, 2023, 12, " Декабрь", 0);
  expect_month(s, 1, 2024, 1, " Январь", 15);
  expect_month(s, 2, 2024, 2, " Февраль", 0);
  EXPECT_TRUE(s.cursor.visible);
  EXPECT_EQ(s.cursor.row, 13);  // 15 January 2024 is a Monday
  EXPECT_EQ(s.cursor.col, 40);

  s = open_calendar("DOWN");
  expect_month(s, 1, 2024, 1, " Январь", 16);
  expect_month(s, 2, 2024, 2, " Февраль", 0);
  EXPECT_EQ(s.cursor.row, 14);
  s = open_calendar("UP UP UP");
  expect_month(s, 1, 2024, 1, " Январь", 12);
}

TEST_F(Calendar, Februaries) {
  fix_date(2000, 2, 10);
  Shot s = open_calendar("");
  expect_month(s, 1, 2000, 2, " Февраль", 10);  // leap: 29 days
  expect_month(s, 0, 2000, 1, " Январь", 0);
  expect_month(s, 2, 2000, 3, " Март", 0);

  fix_date(2024, 2, 29);
  s = open_calendar("");
  expect_month(s, 1, 2024, 2, " Февраль", 29);

  // 1900 is no leap year. Today's two-digit year cannot say 1900, so go
  // there from 1999.
  fix_date(1999, 2, 28);
  std::string back;
  for (int i = 0; i < 99 * 12; i++) back += "PGUP ";
  s = open_calendar(back);
  expect_month(s, 1, 1900, 2, " Февраль", 28);
  expect_month(s, 0, 1900, 1, " Январь", 0);
}

TEST_F(Calendar, SundayFirstStartsAtTheBottom) {
  fix_date(2024, 9, 3);  // 1 September 2024 is a Sunday
  Shot s = open_calendar("");
  expect_month(s, 1, 2024, 9, " Сентябрь", 3);
  EXPECT_EQ(s.row(19, 33, 2), " 1");
  EXPECT_EQ(s.row(13, 33, 2), "  ");
}

TEST_F(Calendar, MovingByMonthAndDay) {
  // The selected day is limited to the month shown, and stays limited.
  fix_date(2024, 3, 31);
  Shot s = open_calendar("PGDOWN");
  expect_month(s, 0, 2024, 3, " Март", 0);
  expect_month(s, 1, 2024, 4, " Апрель", 30);
  expect_month(s, 2, 2024, 5, " Май", 0);
  s = open_calendar("PGDOWN PGUP");
  expect_month(s, 1, 2024, 3, " Март", 30);

  fix_date(2024, 1, 31);
  std::string down;
  for (int i = 0; i < 20; i++) down += "DOWN ";
  s = open_calendar(down);
  expect_month(s, 1, 2024, 1, " Январь", 31);
  expect_month(s, 2, 2024, 2, " Февраль", 0);

  // Across the year's end both ways, other keys change nothing.
  fix_date(2024, 12, 5);
  s = open_calendar("PGDOWN F2 ENTER \"x\"");
  expect_month(s, 0, 2024, 12, " Декабрь", 0);
  expect_month(s, 1, 2025, 1, " Январь", 5);
  fix_date(2025, 1, 1);
  s = open_calendar("PGUP UP");
  expect_month(s, 1, 2024, 12, " Декабрь", 1);
  expect_month(s, 2, 2025, 1, " Январь", 0);
  // The cutoff of this pop-up: 96 is 1996.
  fix_date(1996, 5, 1);
  s = open_calendar("");
  expect_month(s, 1, 1996, 5, " Май", 1);
}

TEST_F(Calendar, LeavesTheScreenAsItWas) {
  fix_date(2024, 1, 15);
  for (int r = 0; r < 25; r++)
    for (int c = 0; c < 80; c++) vid_put(r, c, static_cast<unsigned char>('A' + (r + c) % 26), 0x1F);
  setcolor("Ж/С+,Б/К");
  std::string before = screen_image();
  curset(3, 4);
  press("PGDOWN DOWN DOWN PGUP ESC");
  calendar();
  EXPECT_EQ(headless_pending(), 0);
  EXPECT_EQ(screen_image(), before);
  EXPECT_EQ(scr.lastkey, 0);
  EXPECT_EQ(std::string(setcolor("")), "Ж/С+,Б/К");
  EXPECT_EQ(scr.normal, 0x1E);
  CursorState c = headless_cursor();
  EXPECT_TRUE(c.visible);
  EXPECT_EQ(c.row, 3);
  EXPECT_EQ(c.col, 4);
  // A hidden cursor stays hidden.
  curset(25, 0);
  press("ESC");
  calendar();
  EXPECT_FALSE(headless_cursor().visible);
}

TEST_F(Calendar, OpensInsideEveryKeyWait) {
  fix_date(2024, 1, 15);
  std::string before = screen_image();
  // Esc closes the calendar and is not passed on; Ctrl+R inside it does
  // not open a second one; Ctrl+K inside it opens the calculator.
  press("CTRL+R DOWN CTRL+R ESC \"a\"");
  EXPECT_EQ(inkey(0), 'a');
  press("CTRL+R CTRL+K ESC ESC \"b\"");
  EXPECT_EQ(inkey(0), 'b');
  EXPECT_EQ(headless_pending(), 0);
  EXPECT_EQ(screen_image(), before);
  // Inside the line editor too; the edit goes on.
  press("\"x\" CTRL+R ESC \"y\" ENTER");
  char text[] = "abcd";
  editfld(text, 5, 10, 0, 0, 'C', 0);
  EXPECT_STREQ(text, "xycd");
}
