// Today's date and the time now, from the platform clock.
#include <cstdio>

#include "platform/clock.h"
#include "support/dates.h"

char* today(char* buf, std::size_t size, int form) {
  if (!size) return buf;
  DateTime t = clk_now();
  if (form == 0)
    std::snprintf(buf, size, "%02d%02d%02d", t.year % 100, t.month, t.day);
  else if (form == 100)
    std::snprintf(buf, size, "%04d%02d%02d", t.year, t.month, t.day);
  else if (form > 100)
    std::snprintf(buf, size, "%02d/%02d/%04d", t.day, t.month, t.year);
  else
    std::snprintf(buf, size, "%02d/%02d/%02d", t.day, t.month, t.year % 100);
  return buf;
}

char* nowtime(char* buf, std::size_t size, int sepflag, int secflag) {
  if (!size) return buf;
  DateTime t = clk_now();
  if (secflag)
    std::snprintf(buf, size, sepflag ? "%02d.%02d.%02d" : "%02d%02d%02d", t.hour, t.minute, t.second);
  else
    std::snprintf(buf, size, sepflag ? "%02d.%02d" : "%02d%02d", t.hour, t.minute);
  return buf;
}
