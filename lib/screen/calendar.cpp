// The calendar pop-up: three months side by side, the middle one current,
// with a selected day. A viewer only; Esc closes it.
#include <cstdio>
#include <cstring>

#include "screen/editor.h"
#include "screen/keyboard.h"
#include "screen/popups.h"
#include "screen/screen.h"
#include "support/dates.h"

namespace {

const char* const kWeekdays[7] = {"Пн.", "Вт.", "Ср.", "Чт.", "Пт.", "Сб.", "Вс."};

struct Month {
  int month, year;
};

Month shift(Month m, int by) {
  int n = m.year * 12 + (m.month - 1) + by;
  return {n % 12 + 1, n / 12};
}

// Draws month m in box k (0, 1, 2). In the current month the selected day
// is first limited to the month's days and highlighted, and *at receives
// the cell for the cursor.
void draw_month(int k, Month m, int* selected, int at[2]) {
  int x = 24 * k;
  setcolor("Ч/Б+");
  vbox(10, 5 + x, 20, 27 + x, 2, ' ');
  vline(12, 6 + x, 12, 26 + x, 1);

  char year[12], mm[12], first[32];
  std::snprintf(year, sizeof year, "%04d", m.year);
  std::snprintf(mm, sizeof mm, "%02d", m.month);
  setcolor("Ч/Б");
  int col = vprint(11, 7 + x, monthname(m.month), 4096);
  col = vprint(11, col + 1, year, 4096);
  vprint(11, col + 1, "г.", 4096);

  setcolor("С/Б");
  for (int d = 0; d < 7; d++) vprint(13 + d, 6 + x, kWeekdays[d], 4096);

  std::snprintf(first, sizeof first, "01/%s/%s", mm, year);
  int wd = weekday(first);
  int row = wd == 0 ? 19 : 12 + wd;
  col = 9 + x;
  int n = monthdays(year, mm);
  if (selected) {
    if (*selected > n) *selected = n;
    if (*selected < 1) *selected = 1;
  }
  for (int d = 1; d <= 31; d++) {
    if (d <= n) {
      if (selected && d == *selected) {
        setcolor("Ж/Ч+");
        at[0] = row;
        at[1] = col + 1;
      } else {
        setcolor(row >= 18 ? "К/Б" : "Ч/Б");
      }
      char num[4];
      std::snprintf(num, sizeof num, "%2d", d);
      vprint(row, col, num, 2);
    }
    if (++row > 19) {
      row = 13;
      col += 3;
    }
  }
}

}  // namespace

void calendar() {
  int crow = currow(), ccol = curcol();
  SavedColours colours;
  SavedBlock screen = saves(0, 0, 24, 79);

  // Today as YYMMDD; this pop-up reads 00-95 as 2000-2095.
  char t[16];
  today(t, sizeof t, 0);
  int yy = (t[0] - '0') * 10 + (t[1] - '0');
  Month cur = {(t[2] - '0') * 10 + (t[3] - '0'), yy <= 95 ? 2000 + yy : 1900 + yy};
  int selected = (t[4] - '0') * 10 + (t[5] - '0');
  if (cur.month < 1 || cur.month > 12) cur.month = 1;

  for (;;) {
    int at[2] = {25, 0};
    draw_month(0, shift(cur, -1), nullptr, at);
    draw_month(1, cur, &selected, at);
    draw_month(2, shift(cur, 1), nullptr, at);
    curset(at[0], at[1]);
    inkey(0);
    if (keyis("ES")) break;
    if (keyis("NS"))
      cur = shift(cur, 1);
    else if (keyis("PS"))
      cur = shift(cur, -1);
    else if (keyis("MD"))
      selected++;
    else if (keyis("MU"))
      selected--;
  }

  scr.lastkey = 0;
  rests(screen);
  ed_modeshown();  // Insert may have been pressed in the calculator
  colours.restore();
  curset(crow, ccol);
}
