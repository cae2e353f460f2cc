// The century rule, leap years, month lengths and weekdays.
#include <string.h>

#include "support/dates.h"
#include "support/dates_core.h"
#include "support/dstr.h"

// Calendar arithmetic on integers taken from text: February's length comes from the leap rule, and
// weekdays from a century formula on a year starting in March.
int fullyear(int yy) { return yy <= 90 ? 2000 + yy : 1900 + yy; }

int isleap(int year) { return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0); }

int monthdays(const char* year, const char* month) {
  switch (leading_int(month)) {
    case 2: return 28 + isleap(int(leading_int(year)));
    case 4: case 6: case 9: case 11: return 30;
    default: return 31;
  }
}

int weekday(const char* shown) {
  char f[11];
  bool shortyear = shown && strnlen(shown, 9) == 8;
  date_field(shown, f, 10);
  int d = date_group(f, 0, 2);
  int m = date_group(f, 3, 2);
  int y = shortyear ? fullyear(date_group(f, 6, 2)) : date_group(f, 6, 4);
  // The Gregorian congruence with the year starting in March (March is
  // month 1, February month 12 of the year before), so that the leap day
  // falls at the year's end. (13m - 1) / 5 counts the days the months
  // before m add beyond whole weeks; yy + yy / 4 and c / 4 - 2c are the
  // shifts of the years and centuries (a year moves the weekday on by one,
  // a leap year by two; a century moves it back by two, every fourth
  // century by one less). 77 keeps the sum positive. 0 is Sunday.
  if (m <= 2) {
    m += 10;
    y -= 1;
  } else {
    m -= 2;
  }
  int c = y / 100, yy = y % 100;
  // 01/01/2000 gives m 11, c 19, yy 99: 1 + 28 + 99 + 24 + 4 - 38 + 77 = 195, and 195 % 7 = 6,
  // Saturday.
  int w = (d + (13 * m - 1) / 5 + yy + yy / 4 + c / 4 - 2 * c + 77) % 7;
  return w < 0 ? w + 7 : w;
}
