// Dates: stored and shown forms, typed-date checks, weekdays, month names
// and today's date.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/clock.h"
#include "support/dates.h"
#include "support/edition.h"

namespace {

// Fixes the clock for one test.
struct FixedClock {
  explicit FixedClock(DateTime dt) { clk_fix(&dt); }
  // The destructor runs on any way out of the scope, so a fixed time does not reach the tests that
  // follow.
  ~FixedClock() { clk_fix(nullptr); }
};

// One row of the in-place tables. A sep of 0 asks for the stored form, while a character asks for
// the shown form with that character between the parts.
struct InPlace {
  const char* in;
  int sep;
  const char* want;
};

template <class F>
void check_in_place(F fmt, const InPlace* cases, int n) {
  // The routine edits a copy, since the table text is constant. The buffer takes at most 15
  // characters and the terminator, and strcpy does not check that, so new rows must stay within
  // it.
  for (int i = 0; i < n; i++) {
    char buf[16];
    std::strcpy(buf, cases[i].in);
    EXPECT_EQ(fmt(buf, sizeof buf, cases[i].sep), buf);
    EXPECT_STREQ(buf, cases[i].want) << "'" << cases[i].in << "' sep " << cases[i].sep;
  }
}

TEST(DatesEditions, InPlaceForms) {
  // A short text counts as blank at its end. "2403" holds year 24 and month 03 but no day, giving
  // "  /03/24"; "15/03" on the way back lacks the year, giving "  0315".
  const InPlace d6[] = {
      {"240315", '/', "15/03/24"}, {"15/03/24", 0, "240315"}, {"      ", '/', "        "},
      {"000000", '/', "00/00/00"}, {"2403", '/', "  /03/24"}, {"", '/', "        "},
      {"991231", '.', "31.12.99"}, {"31.12.99", 0, "991231"}, {"15/03", 0, "  0315"},
  };
  check_in_place(ymd6fmt, d6, sizeof d6 / sizeof d6[0]);
  const InPlace d8[] = {
      {"20240315", '/', "15/03/2024"}, {"15/03/2024", 0, "20240315"},
      {"        ", '/', "          "}, {"          ", 0, "        "},
      {"2024031599", '/', "15/03/2024"}, {"00000000", '/', "00/00/0000"},
  };
  check_in_place(ymd8fmt, d8, sizeof d8 / sizeof d8[0]);
  const InPlace tm[] = {
      {"0930", '.', "09.30"}, {"09.30", 0, "0930"}, {"", 0, "    "},
      {"0000", '.', "00.00"},  // midnight: only a blank value goes without separators
      {"    ", '.', edition() == Edition::flatout ? "  .  " : "     "},
  };
  check_in_place(hhmmfmt, tm, sizeof tm / sizeof tm[0]);

  // A buffer without room for the result is left alone, and the caller
  // is told: a buffer as long as the stored date is too short to show it.
  char small[9] = "20240315";
  EXPECT_EQ(ymd8fmt(small, sizeof small, '/'), nullptr);
  EXPECT_STREQ(small, "20240315");
  char tiny[7] = "240315";
  EXPECT_EQ(ymd6fmt(tiny, sizeof tiny, '/'), nullptr);
  EXPECT_STREQ(tiny, "240315");
  char time[5] = "0930";
  EXPECT_EQ(hhmmfmt(time, sizeof time, '.'), nullptr);
  EXPECT_STREQ(time, "0930");
}

TEST(DatesEditions, PackAndShow) {
  struct Case {
    const char *in, *want;
  };
  // The parts are taken by position, not by separator. "1/3/24" is not eight characters long, so
  // it is read as dd/mm/yyyy: day "1/", month "/2" and a blank year, which pack to "    /21/".
  const Case pack[] = {
      {"15/03/24", "240315"},   {"15/03/2024", "20240315"}, {"15.03.2024", "20240315"},
      {"        ", "      "},   {"", "        "},           {"1/3/24", "    /21/"},
  };
  for (const Case& t : pack) {
    char out[12];
    EXPECT_STREQ(datepack(t.in, out, sizeof out), t.want) << "'" << t.in << "'";
  }
  // The flatout edition shows a blank date as an empty text, the other one as blanks of the shown
  // width: ten for an eight-character value, eight for a six-character one.
  const char* blank8 = edition() == Edition::flatout ? "" : "        ";
  const char* blank10 = edition() == Edition::flatout ? "" : "          ";
  // Here "00000000" counts as blank, unlike in ymd8fmt. "315" is read as "000315", which gives the
  // year 00.
  const Case show[] = {
      {"240315", "15/03/24"}, {"20240315", "15/03/2024"}, {"        ", blank10},
      {"      ", blank8},     {"00000000", blank10},       {"", blank8},
      {"315", "15/03/00"},    {"2024031577", "15/03/2024"},
  };
  for (const Case& t : show) {
    char out[12];
    EXPECT_STREQ(dateshow(t.in, out, sizeof out), t.want) << "'" << t.in << "'";
  }
  char small[9] = "x";
  // Too small a buffer gives null and an emptied text, where the in-place routines leave theirs
  // alone. This date needs 11 bytes when shown.
  EXPECT_EQ(dateshow("20240315", small, sizeof small), nullptr);
  EXPECT_STREQ(small, "");
  std::strcpy(small, "x");
  EXPECT_EQ(datepack("15/03/2024", small, 8), nullptr);
  EXPECT_STREQ(small, "");
  EXPECT_EQ(datepack("15/03/2024", small, 0), nullptr);
}

TEST(Dates, PadAndSplit) {
  char buf[10] = "315";
  EXPECT_EQ(ymdpad(buf, sizeof buf), 6);
  EXPECT_STREQ(buf, "000315");
  char full[4] = "315";
  EXPECT_EQ(ymdpad(full, sizeof full), -1);  // no room: unchanged
  EXPECT_STREQ(full, "315");

  struct Case {
    const char* in;
    int d, m, y;
  };
  const Case cases[] = {
      {"240315", 15, 3, 2024}, {"910101", 1, 1, 1991}, {"901231", 31, 12, 2090},
      {"20240315", 15, 3, 2024}, {"19000228", 28, 2, 1900}, {"315", 15, 3, 2000},
      {"", 0, 0, 2000},
  };
  for (const Case& t : cases) {
    int d = -1, m = -1, y = -1;
    ymdsplit(t.in, &d, &m, &y);
    EXPECT_EQ(d, t.d) << t.in;
    EXPECT_EQ(m, t.m) << t.in;
    EXPECT_EQ(y, t.y) << t.in;
  }
}

TEST(Dates, YearsMonthsWeekdays) {
  EXPECT_EQ(fullyear(0), 2000);
  EXPECT_EQ(fullyear(90), 2090);
  EXPECT_EQ(fullyear(91), 1991);
  EXPECT_EQ(fullyear(99), 1999);
  EXPECT_TRUE(isleap(2000));
  EXPECT_FALSE(isleap(1900));
  EXPECT_TRUE(isleap(2024));
  EXPECT_FALSE(isleap(2023));
  EXPECT_EQ(monthdays("2024", "02"), 29);
  EXPECT_EQ(monthdays("1900", "2"), 28);
  EXPECT_EQ(monthdays("2000", "2"), 29);
  EXPECT_EQ(monthdays("2023", "04"), 30);
  EXPECT_EQ(monthdays("2023", "11"), 30);
  EXPECT_EQ(monthdays("2023", "12"), 31);
  EXPECT_EQ(monthdays("2023", "13"), 31);
  EXPECT_EQ(monthdays("", ""), 31);

  struct Case {
    const char* date;
    int day;
  };
  // Days count from Sunday as 0: 1 September 2024 gives 0 and Saturday, 1 January 2000, gives 6. A
  // two-digit year must give the same day as its full form.
  const Case cases[] = {
      {"01/01/2000", 6}, {"15/03/24", 5},   {"15/03/2024", 5}, {"01/01/91", 2},
      {"01/01/1991", 2}, {"29/02/2000", 2}, {"01/03/1900", 4}, {"31/12/1999", 5},
      {"01/09/2024", 0}, {"07/11/1917", 3},
  };
  for (const Case& t : cases) EXPECT_EQ(weekday(t.date), t.day) << "'" << t.date << "'";
  // For text that is no date the day is left open, but it must stay within 0 to 6, the range of a
  // real weekday.
  for (const char* junk : {"", "ab", "00/00/0000", "99/99/99"}) {
    int w = weekday(junk);
    EXPECT_TRUE(w >= 0 && w <= 6) << "'" << junk << "'";
  }
}

TEST(Dates, MonthNames) {
  EXPECT_STREQ(monthname(1), " Январь");
  EXPECT_STREQ(monthname(9), " Сентябрь");
  EXPECT_STREQ(monthname(12), " Декабрь");
  EXPECT_STREQ(monthname(0), "Invalid");
  EXPECT_STREQ(monthname(13), "Invalid");
  EXPECT_STREQ(monthname(-5), "Invalid");
  monthlang = 1;
  EXPECT_STREQ(monthname(1), " Сiчень");
  EXPECT_STREQ(monthname(11), " Листопад");
  EXPECT_STREQ(monthname(13), "Invalid");
  // monthlang is shared state, so it goes back to 0 for later tests. EXPECT checks do not leave
  // the function when they fail, so this line is still reached.
  monthlang = 0;
}

TEST(Dates, TypedDates) {
  // The fixed date fills in what is not typed: "5" becomes 05/07/2024 and "  3-4" gets the year
  // 2024.
  FixedClock clock({2024, 7, 9, 10, 20, 30});
  struct Case {
    const char* in;
    int code;
    const char* want;  // the text afterwards
  };
  // Code 1 is a bad day or unreadable text, 2 a day that February lacks, 4 a bad month. Parts of a
  // normal length are filled out even when the date is wrong, so "12/13/24" returns 4 and still
  // becomes "12/13/2024". Typed dots and dashes stay, blanks between parts become slashes.
  const Case four[] = {
      {"1.2.3", 0, "01.02.2003"},       {"29/02/1900", 2, "29/02/1900"},
      {"29/02/00", 0, "29/02/2000"},    {"31/04/2024", 1, "31/04/2024"},
      {"5", 0, "05/07/2024"},           {"12/13/24", 4, "12/13/2024"},
      {"30/02/2024", 2, "30/02/2024"},  {"29/02/2023", 2, "29/02/2023"},
      {"1 2 91", 0, "01/02/1991"},      {"  3-4", 0, "03-04-2024"},
      {"0/1/2024", 1, "00/01/2024"},    {"32/01/2024", 1, "32/01/2024"},
      {"", 0, ""},                      {"          ", 0, "          "},
      {"abc", 1, "abc"},                {"123/4/2024", 1, "123/4/2024"},
      {"15032024", 1, "15032024"},      {"1/2/20245", 1, "1/2/20245"},
  };
  for (const Case& t : four) {
    char buf[16];
    std::strcpy(buf, t.in);
    EXPECT_EQ(datechk4(buf, sizeof buf), t.code) << "'" << t.in << "'";
    EXPECT_STREQ(buf, t.want) << "'" << t.in << "'";
  }
  // A four-digit year is checked but the text is not rewritten: "29/2/2023" returns 2 and stays as
  // it is.
  const Case two[] = {
      {"29/02/24", 0, "29/02/24"},  {"29/02/23", 2, "29/02/23"}, {"1/2/3", 0, "01/02/03"},
      {"1.2.3", 0, "01.02.03"},     {"31/04/99", 1, "31/04/99"}, {"5", 0, "05/07/24"},
      {"29/2/2023", 2, "29/2/2023"}, {"1/2/2024", 0, "1/2/2024"}, {"29.02.00", 0, "29.02.00"},
      {"", 0, ""},                  {"x", 1, "x"},               {"123", 1, "123"},
  };
  for (const Case& t : two) {
    char buf[16];
    std::strcpy(buf, t.in);
    EXPECT_EQ(datechk2(buf, sizeof buf), t.code) << "'" << t.in << "'";
    EXPECT_STREQ(buf, t.want) << "'" << t.in << "'";
  }

  // Without room for the normal form the text stays as typed, and the
  // caller is told (a bad date too: it cannot be shown as checked).
  struct Short {
    int (*check)(char*, std::size_t);
    const char* in;
    // The room the check is told it has; the real buffer is 16 bytes. The long form needs 11 and
    // the short one 9.
    std::size_t size;
    int code;
  } shorts[] = {
      {datechk4, "1.2.3", 9, DATE_NOROOM}, {datechk4, "31/04/99", 10, DATE_NOROOM},
      {datechk4, "1.2.3", 11, 0},          {datechk2, "1.2.3", 8, DATE_NOROOM},
      {datechk2, "1.2.3", 9, 0},           {datechk2, "1/2/2024", 6, 0},  // a long year is left as typed
      {datechk4, "  ", 1, 0},              {datechk4, "x", 2, 1},
  };
  for (const Short& t : shorts) {
    char buf[16];
    std::strcpy(buf, t.in);
    int code = t.check(buf, t.size);
    EXPECT_EQ(code, t.code) << t.in << " in " << t.size;
    if (code) {
      EXPECT_STREQ(buf, t.in);
    }
  }
}

TEST(Dates, TodayAndNow) {
  struct Case {
    // 0 and 100 give the stored forms with a short and a long year. Other values below 100 give
    // the short shown form, values above 100 the long one.
    int form;
    const char* want;
  };
  {
    FixedClock clock({2005, 3, 7, 9, 5, 2});
    const Case cases[] = {
        {0, "050307"}, {1, "07/03/05"}, {99, "07/03/05"}, {-1, "07/03/05"},
        {100, "20050307"}, {101, "07/03/2005"}, {500, "07/03/2005"},
    };
    for (const Case& t : cases) {
      char buf[12];
      EXPECT_STREQ(today(buf, sizeof buf, t.form), t.want) << t.form;
    }
    char buf[12];
    EXPECT_STREQ(nowtime(buf, sizeof buf, 1, 0), "09.05");
    EXPECT_STREQ(nowtime(buf, sizeof buf, 0, 0), "0905");
    EXPECT_STREQ(nowtime(buf, sizeof buf, 1, 1), "09.05.02");
    EXPECT_STREQ(nowtime(buf, sizeof buf, 0, 1), "090502");
    // Unlike dateshow, today leaves the cut text in the buffer when it returns null, so the result
    // and not the buffer tells a caller about the failure.
    char small[5];
    EXPECT_EQ(today(small, sizeof small, 101), nullptr);  // cut
    EXPECT_STREQ(small, "07/0");
    EXPECT_EQ(today(small, 0, 1), nullptr);
    char exact[9];
    EXPECT_EQ(today(exact, sizeof exact, 1), exact);
    EXPECT_EQ(nowtime(small, sizeof small, 1, 0), nullptr);
    EXPECT_STREQ(small, "09.0");
  }
  {
    FixedClock clock({1999, 12, 31, 23, 59, 59});
    char buf[12];
    EXPECT_STREQ(today(buf, sizeof buf, 0), "991231");
  }
  {
    // Just the last two digits of the year are stored, so 2100 becomes 00, which fullyear would
    // read as 2000.
    FixedClock clock({2100, 1, 2, 0, 0, 0});
    char buf[12];
    EXPECT_STREQ(today(buf, sizeof buf, 0), "000102");
  }
}

}  // namespace
