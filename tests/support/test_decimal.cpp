// Decimal strings: exact sums, differences, products and comparisons,
// point shifts, rounding and division.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/decimal.h"
#include "support/dstr.h"
#include "support/memory.h"

namespace {

// Copies the text out before freeing it, and marks a null so that it cannot pass for the empty
// text that stands for zero.
std::string take(Dstr* d) {
  std::string s = *d ? *d : "<null>";
  STRFREE(d);
  return s;
}

// Runs op on a growing copy of a; returns the text, *code the result.
template <class Op>
std::string on_copy(const char* a, Op op, int* code = nullptr) {
  Dstr d = nullptr;
  // The operations change their first operand in place, so each case works on its own growing copy
  // and the table text stays untouched.
  STRCPY(&d, a);
  int c = op(&d);
  if (code) *code = c;
  return take(&d);
}

struct Bin {
  const char *a, *b, *want;
};

// Each of these has far more digits than a double can hold, or a fraction far below its partners'
// last digit. Any step through floating point would therefore show in the results.
const char* const A = "98765432109876543210987654321.000123456789";
const char* const B = "-12345678901234567890123456789.99999";
const char* const C = "0.0000000000000000000000000000000000001";
const char* const D = "99999999999999999999999999999999999999.9";

TEST(Decimal, Sums) {
  // Results come in a plain form: no spare zeros at either end, a 0 before a bare point, and an
  // empty text for zero. Reading stops at the first character that cannot continue the number, so
  // "1e5" is 1 and "abc" is zero.
  const Bin cases[] = {
      {"0.1", "0.2", "0.3"},
      {"1.5", "-1.5", ""},
      {"-3", "2", "-1"},
      {"-3", "-2", "-5"},
      {"999", "1", "1000"},
      {"0.999", "0.001", "1"},
      {".5", ".5", "1"},
      {"-.5", "", "-0.5"},
      {"0.05", "", "0.05"},
      {"007.500", "0", "7.5"},
      {"  -12.50 руб", "0", "-12.5"},
      {"1.2.3", "0", "1.2"},  // a second point ends the number
      {"1e5", "0", "1"},
      {"abc", "5", "5"},
      {"", "", ""},
      {"-0", "-0.00", ""},
      {"       ", "-0.75", "-0.75"},
      {A, B, "86419753208641975320864197531.000133456789"},
      {D, C, "99999999999999999999999999999999999999.9000000000000000000000000000000000001"},
      {A, D, "100000000098765432109876543210987654320.900123456789"},
      {B, C, "-12345678901234567890123456789.9999899999999999999999999999999999999"},
  };
  for (const Bin& t : cases)
    EXPECT_EQ(on_copy(t.a, [&](Dstr* d) { return szplus(d, t.b); }), t.want) << t.a << " + " << t.b;
}

TEST(Decimal, Differences) {
  // These stress borrowing and signs. "1" less "0.001" has to borrow across the point into places
  // the first number lacks, and "0.2" less "0.7" must be taken the other way round and made
  // negative.
  const Bin cases[] = {
      {"0.2", "0.7", "-0.5"},
      {"-3", "2", "-5"},
      {"-3", "-5", "2"},
      {"1", "0.001", "0.999"},
      {"5", "5", ""},
      {"", "3", "-3"},
      {"", "-3", "3"},
      {"10000000000000000000000", "1", "9999999999999999999999"},
      {"0.1000", "0.0999", "0.0001"},
      {A, B, "111111111011111111101111111111.000113456789"},
      {D, C, "99999999999999999999999999999999999999.8999999999999999999999999999999999999"},
      {A, D, "-99999999901234567890123456789012345678.899876543211"},
      {B, C, "-12345678901234567890123456789.9999900000000000000000000000000000001"},
  };
  for (const Bin& t : cases)
    EXPECT_EQ(on_copy(t.a, [&](Dstr* d) { return szminus(d, t.b); }), t.want) << t.a << " - " << t.b;
}

TEST(Decimal, SumCodesAndAliasing) {
  int code;
  on_copy("1.5", [](Dstr* d) { return szplus(d, "-1.5"); }, &code);
  // The code describes the result: 0 for zero, -1 for a negative one, otherwise its first
  // character, so 1 + 6 gives '7'.
  EXPECT_EQ(code, 0);
  on_copy("1", [](Dstr* d) { return szminus(d, "3"); }, &code);
  EXPECT_EQ(code, -1);
  on_copy("1", [](Dstr* d) { return szplus(d, "6"); }, &code);
  EXPECT_EQ(code, '7');

  Dstr d = nullptr;  // a null text is zero
  EXPECT_EQ(szplus(&d, "2.5"), '2');
  // The operand must be read in full before the destination is rewritten or moved, or the sum
  // would use its own half-made result.
  szplus(&d, d);  // the operand may be the destination's own text
  EXPECT_STREQ(d, "5");
  szminus(&d, d);
  EXPECT_STREQ(d, "");
  STRFREE(&d);
}

TEST(Decimal, ComparisonOrder) {
  // Ascending; equal values written differently stand in one group.
  const char* const order[][3] = {
      {"-100", "-100.00", " -0100"},
      {"-2.5", "-2.50", "-2.5.9"},
      {"-2", "-2.", nullptr},
      {"-0.01", "-.01", nullptr},
      {"", "0", "-0.000"},
      {"0.001", ".001", nullptr},
      {"0.09", nullptr, nullptr},
      {"0.1", "0.10", nullptr},
      {"1", "001", "1 руб"},
      {"9.99", nullptr, nullptr},
      {"10", nullptr, nullptr},
      {"99999999999999999999", nullptr, nullptr},
      {"100000000000000000000.0000000001", nullptr, nullptr},
  };
  const int n = sizeof order / sizeof order[0];
  // Compares every spelling with every other, in both orders and with itself. The row numbers
  // alone give the expected sign, so a new row must go in at its place in the ascending order.
  // Null entries fill up short rows.
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++)
      for (const char* a : order[i])
        for (const char* b : order[j]) {
          if (!a || !b) continue;
          int want = i < j ? -1 : i > j ? 1 : 0;
          EXPECT_EQ(szsravn(a, b), want) << "'" << a << "' vs '" << b << "'";
        }
}

TEST(Decimal, Products) {
  // Products are exact and lose their trailing zeros: "2.50" by "4" is "10", not "10.00". A zero
  // product is empty and has no sign, even from "-0.0".
  const Bin cases[] = {
      {"1.25", "-0.4", "-0.5"},
      {"0", "123", ""},
      {"-3", "-4", "12"},
      {"0.1", "0.1", "0.01"},
      {".5", ".5", "0.25"},
      {"2.50", "4", "10"},
      {"-0.0", "5", ""},
      {"", "", ""},
      {"1.2.3", "10", "12"},
      {"123456789", "987654321", "121932631112635269"},
      {"99999999999999999999", "99999999999999999999", "9999999999999999999800000000000000000001"},
      {A, B, "-1219326311370217952261850327434995201935805253924555696860.24566364607543211"},
      {D, C, "9.99999999999999999999999999999999999999"},
      {A, D, "9876543210987654321098765432100012345669023456789012345678901234567.8999876543211"},
      {B, C, "-0.000000001234567890123456789012345678999999"},
  };
  for (const Bin& t : cases) {
    Dstr out = nullptr;
    EXPECT_EQ(std::string(szmul(t.a, t.b, &out)), t.want) << t.a << " * " << t.b;
    STRFREE(&out);
  }
  Dstr d = nullptr;
  STRCPY(&d, "-1.5");
  // Both operands and the destination are one string here, so the product has to be finished
  // before the old text goes.
  szmul(d, d, &d);
  EXPECT_STREQ(d, "2.25");
  STRFREE(&d);
}

TEST(Decimal, PointShift) {
  struct Case {
    const char* in;
    int k;
    const char* want;
    int code;
  };
  // k moves the point to the right, or to the left when negative, adding zeros where digits run
  // out: "5" by -2 gives "0.05". The code follows the same rule as for sums, but a typed plus sign
  // is kept and so becomes the first character.
  const Case cases[] = {
      {"1.25", 1, "12.5", '1'},
      {"1.20", 1, "12", '1'},
      {"5", -2, "0.05", '0'},
      {"0.0", 1, "", 0},
      {"5", 2, "500", '5'},
      {"-1.5", -1, "-0.15", -1},
      {"-0", 3, "", 0},
      {"+7", 1, "+70", '+'},
      {"12 5", 0, "1205", '1'},  // a blank inside counts as a zero
      {"  12  ", 1, "120", '1'},
      {"123.456", -5, "0.00123456", '0'},
      {"123.456", 5, "12345600", '1'},
      {"123.456", -3, "0.123456", '0'},
      {"", 4, "", 0},
  };
  for (const Case& t : cases) {
    int code;
    EXPECT_EQ(on_copy(t.in, [&](Dstr* d) { return Sumde(d, t.k); }, &code), t.want) << t.in << " " << t.k;
    EXPECT_EQ(code, t.code) << t.in << " " << t.k;
  }
}

TEST(Decimal, Rounding) {
  struct Case {
    const char* in;
    int k;
    const char* want;
  };
  // k names the place to keep as a power of ten: -2 for hundredths, 2 for hundreds. The first
  // dropped digit alone decides, and a half goes away from zero: "-2.5" gives "-3", while "2.3449"
  // stays at "2.34". Rounding up also strips trailing zeros, so "1.295" gives "1.3" although
  // "1.204" gives "1.20". For positive k the dropped digits become zeros: "49" gives "00", but "5"
  // has too few digits for hundreds and gives an empty text.
  const Case cases[] = {
      {"2.345", -2, "2.35"},   {"-2.345", -2, "-2.35"}, {"2.3449", -2, "2.34"},
      {"1.295", -2, "1.3"},    {"1.204", -2, "1.20"},   {"9.995", -2, "10"},
      {"-9.995", -2, "-10"},   {"0.005", -2, "0.01"},   {"-0.004", -2, "0.00"},
      {"2.5", -3, "2.5"},      {"7", -2, "7"},          {"2.5", 0, "3"},
      {"-2.5", 0, "-3"},       {"2.49", 0, "2"},        {".5", 0, "1"},
      {"-.5", 0, "-1"},        {"-0.4", 0, "0"},        {"999.5", 0, "1000"},
      {"1.2.3", 0, "1"},       {"", 0, ""},             {"1250", 2, "1300"},
      {"-1250", 2, "-1300"},   {"-1249", 2, "-1200"},   {"49", 2, "00"},
      {"5", 2, ""},            {"950", 2, "1000"},      {"12.5", 1, "10"},
      {"15", 1, "20"},         {"99999.9", 0, "100000"}, {"0049.9", 2, "00"},
  };
  for (const Case& t : cases)
    EXPECT_EQ(on_copy(t.in, [&](Dstr* d) { szround(d, t.k); return 0; }), t.want) << t.in << " " << t.k;

  // Half goes up at every place, below half goes down.
  for (int dec = 0; dec < 12; dec++) {
    // With dec = 2 the cases are "3.005" to "3.01" and "3.0049" to "3.00". With dec = 0 there is
    // no fraction left, so "3.5" gives "4" and "3.49" gives "3".
    std::string zeros(dec, '0');
    std::string half = "3." + zeros + "5";
    std::string below = "3." + zeros + "49";
    std::string up = dec ? "3." + std::string(dec - 1, '0') + "1" : "4";
    std::string down = dec ? "3." + zeros : "3";
    EXPECT_EQ(on_copy(half.c_str(), [&](Dstr* d) { szround(d, -dec); return 0; }), up) << half;
    EXPECT_EQ(on_copy(("-" + half).c_str(), [&](Dstr* d) { szround(d, -dec); return 0; }), "-" + up);
    EXPECT_EQ(on_copy(below.c_str(), [&](Dstr* d) { szround(d, -dec); return 0; }), down) << below;
  }
}

TEST(Decimal, Division) {
  struct Case {
    const char *a, *b;
    int n;
    const char* want;
  };
  // The quotient always shows n decimals, even for zero, and a half goes away from zero: 1 / 8 is
  // 0.125 and gives "0.13". 2.675 has no exact double and the nearest lies just below it, yet
  // "2.68" is expected. A negative n works like 0.
  const Case cases[] = {
      {"10", "3", 2, "3.33"},     {"2", "3", 2, "0.67"},      {"-2", "3", 2, "-0.67"},
      {"14", "4", 5, "3.50000"},  {"10", "3", 5, "3.33333"},  {"-1", "3", 5, "-0.33333"},
      {"10", "3", 0, "3"},        {"2", "3", 0, "1"},         {"1", "8", 2, "0.13"},
      {"2.675", "1", 2, "2.68"},  {"0", "5", 2, "0.00"},      {"1", "-4", 1, "-0.3"},
      {"/14", "/4", 1, "3.5"},    {"100", "0.01", 0, "10000"}, {"1", "3", -2, "0"},
  };
  for (const Case& t : cases) {
    Dstr out = nullptr;
    EXPECT_EQ(szdiv(t.a, t.b, &out, t.n), 0) << t.a << " / " << t.b;
    EXPECT_STREQ(out, t.want) << t.a << " / " << t.b << " to " << t.n;
    STRFREE(&out);
  }

  // No quotient: the dividend comes back as it was, with the reason.
  std::string huge = "1" + std::string(400, '0');
  // A divisor too small for a double would turn into zero there, yet the answer must be 2, out of
  // range, and not 1, division by zero.
  std::string tiny = "0." + std::string(400, '0') + "1";
  // Each of these two fits a double by itself; only their quotient, 1e600, does not.
  const std::string big = "1" + std::string(300, '0');
  const std::string small = "0." + std::string(299, '0') + "1";
  struct Bad {
    const char *a, *b;
    int code;
  };
  const Bad bad[] = {
      {" 12.50 ", "0", 1},  {"7", "", 1}, {"7", "abc", 1}, {"7", "-0.000", 1},
      {huge.c_str(), "1", 2}, {"1", tiny.c_str(), 2}, {big.c_str(), small.c_str(), 2},
  };
  for (const Bad& t : bad) {
    Dstr out = nullptr;
    STRCPY(&out, "old");
    EXPECT_EQ(szdiv(t.a, t.b, &out, 2), t.code) << t.a << " / " << t.b;
    // The dividend is copied exactly, with its blanks and trailing zeros, over the old text.
    EXPECT_STREQ(out, t.a);
    STRFREE(&out);
  }

  Dstr r = nullptr;
  STRCPY(&r, "10");
  EXPECT_EQ(szdiv(r, "4", &r, 2), 0);
  EXPECT_STREQ(r, "2.50");
  // Dividend and destination are the same string, so a failed division must leave it unchanged.
  EXPECT_EQ(szdiv(r, "0", &r, 2), 1);
  EXPECT_STREQ(r, "2.50");
  STRFREE(&r);
}

TEST(Decimal, FromDouble) {
  struct Case {
    double v;
    int n;
    const char* want;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // Extra decimals are cut, not rounded: -1.239 gives "-1.23". Still, 0.3 lies slightly below
  // three tenths as a double and must give "0.3", so cutting the raw binary value would not do.
  // Zero is empty without decimals and "0.00" with two, never with a minus sign. Infinity and NaN
  // give an empty text.
  const Case cases[] = {
      {0.05, 2, "0.05"},     {-1.239, 2, "-1.23"}, {0.3, 0, ""},          {0.3, 1, "0.3"},
      {1.5, 0, "1"},         {-0.001, 2, "0.00"},  {123.0, 2, "123.00"},  {-0.0, 0, ""},
      {1e21, 0, "1000000000000000000000"},         {inf, 2, ""},          {-inf, 0, ""},
      {std::nan(""), 2, ""}, {2.5, -1, "2"},
  };
  for (const Case& t : cases) {
    Dstr out = nullptr;
    EXPECT_STREQ(szfromd(t.v, t.n, &out), t.want) << t.v << " " << t.n;
    STRFREE(&out);
  }
}

TEST(DecimalDeathTest, OutOfMemoryEndsTheRun) {
  // The statement runs in a child process, so neither the forced failure nor the exit touches the
  // other tests. With 0 the very next allocation fails, and the run must end with status 8 instead
  // of returning to the caller.
  EXPECT_EXIT(
      {
        Dstr d = nullptr;
        mem_fail_after(0);
        szplus(&d, "1");
      },
      testing::ExitedWithCode(8), "");
  EXPECT_EXIT(
      {
        Dstr d = nullptr;
        mem_fail_after(0);
        szmul("2", "3", &d);
      },
      testing::ExitedWithCode(8), "");
}

}  // namespace
