// Checking and normalising typed dates.
#include <cstdio>

#include "platform/clock.h"
#include "support/dates.h"

// Reads up to three digit runs from a typed date, fills gaps from the clock, usually rewrites the
// text, and only then judges day and month. Both entry points share this path and differ in how
// they write the year.
static bool isdig(char c) { return c >= '0' && c <= '9'; }

static int datechk(char* text, std::size_t size, bool fouryear) {
  int v[3] = {-1, -1, -1};  // day, month, year
  int nv = 0;
  char sep = 0;
  const char* p = text;
  while (*p == ' ') p++;
  if (!*p) return 0;
  while (*p && nv < 3) {
    if (!isdig(*p)) {
      if (nv > 0 && !sep && *p != ' ') sep = *p;
      p++;
      continue;
    }
    const char* q = p;
    while (isdig(*q)) q++;
    // Keeps day and month at 99 or less and the year at 9999, so the rewrite fits the sizes tested
    // below.
    if (q - p > (nv < 2 ? 2 : 4)) return 1;  // no date has such a number
    int n = 0;
    for (; p < q; p++) n = n * 10 + (*p - '0');
    v[nv++] = n;
  }
  if (nv == 0) return 1;

  int &d = v[0], &m = v[1], &y = v[2];
  // Runs fill v in order, so a missing month implies a missing year.
  if (y < 0) {
    DateTime t = clk_now();
    y = fouryear ? t.year : t.year % 100;
    if (m < 0) m = t.month;
  }
  if (!sep) sep = '/';
  int leapyear = y < 100 ? fullyear(y) : y;
  if (fouryear) {
    y = leapyear;
    if (size < 11) return DATE_NOROOM;
    std::snprintf(text, size, "%02d%c%02d%c%04d", d, sep, m, sep, y);
  } else if (y < 100) {
    if (size < 9) return DATE_NOROOM;
    std::snprintf(text, size, "%02d%c%02d%c%02d", d, sep, m, sep, y);
  }

  // The text is already rewritten here: 31.4.24 through datechk2 becomes 31.04.24 and still
  // returns 1.
  if (d < 1 || d > 31) return 1;
  if (d == 31 && (m == 4 || m == 6 || m == 9 || m == 11)) return 1;
  if (m == 2 && (d > 29 || (d == 29 && !isleap(leapyear)))) return 2;
  if (m < 1 || m > 12) return 4;
  return 0;
}

int datechk2(char* text, std::size_t size) { return datechk(text, size, false); }
int datechk4(char* text, std::size_t size) { return datechk(text, size, true); }
