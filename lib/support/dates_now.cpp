// Today's date and the time now, from the platform clock.
#include <cstdio>

#include "platform/clock.h"
#include "support/dates.h"

// The text written fits only when its length is below size.
static char* fitted(char* buf, std::size_t size, int n) { return n >= 0 && std::size_t(n) < size ? buf : nullptr; }

char* today(char* buf, std::size_t size, int form) {
  DateTime t = clk_now();
  int n;
  if (form == 0)
    n = std::snprintf(buf, size, "%02d%02d%02d", t.year % 100, t.month, t.day);
  else if (form == 100)
    n = std::snprintf(buf, size, "%04d%02d%02d", t.year, t.month, t.day);
  else if (form > 100)
    n = std::snprintf(buf, size, "%02d/%02d/%04d", t.day, t.month, t.year);
  else
    n = std::snprintf(buf, size, "%02d/%02d/%02d", t.day, t.month, t.year % 100);
  return fitted(buf, size, n);
}

char* nowtime(char* buf, std::size_t size, int sepflag, int secflag) {
  DateTime t = clk_now();
  int n = secflag ? std::snprintf(buf, size, sepflag ? "%02d.%02d.%02d" : "%02d%02d%02d", t.hour, t.minute, t.second)
                  : std::snprintf(buf, size, sepflag ? "%02d.%02d" : "%02d%02d", t.hour, t.minute);
  return fitted(buf, size, n);
}
