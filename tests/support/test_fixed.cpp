// Texts in fixed buffers: trimming, case, numeric text, integers, number
// layout, comparison and search.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "support/dstr.h"
#include "support/edition.h"

namespace {

// Runs an in-place routine on a copy of text in a buffer with guard bytes
// after the text; returns the result and checks the guard.
template <class F>
std::string edit(const char* text, F f) {
  char buf[128];
  std::memset(buf, '#', sizeof buf);
  std::size_t n = std::strlen(text);
  std::memcpy(buf, text, n + 1);
  f(buf);
  // The terminator may be rewritten but nothing after it, so an edit may shorten a text or keep
  // its length, not lengthen it.
  for (std::size_t i = n + 1; i < sizeof buf; i++) EXPECT_EQ(buf[i], '#') << "write past the text of " << text;
  return buf;
}

struct EditCase {
  const char* in;
  const char* out;
};

void check_all(char* (*f)(char*), const char* name, std::initializer_list<EditCase> cases) {
  for (const EditCase& c : cases) EXPECT_EQ(edit(c.in, f), c.out) << name << " of [" << c.in << "]";
}

TEST(FixedText, Trimming) {
  // RTRIM drops blanks, carriage returns and newlines from the end but stops at a tab. ALLTRIM
  // below removes just blanks in front, so "\nab" keeps its newline.
  check_all(RTRIM, "RTRIM", {{"ab  \r\n ", "ab"}, {"  ab", "  ab"}, {"", ""}, {"   ", ""}, {"a\tb\t", "a\tb\t"}});
  check_all(ALLTRIM, "ALLTRIM", {{"  ab c \n", "ab c"}, {"\nab", "\nab"}, {"", ""}, {"    ", ""}});
  check_all(SQUEEZE, "SQUEEZE",
            {{" a  b   c ", "a b c"}, {"  a", "a"}, {"a  ", "a"}, {"ab", "ab"}, {"", ""}, {"   ", ""}, {" ", ""}});
  check_all(CHOMP, "CHOMP", {{"ab\n", "ab"}, {"ab\n\n", "ab\n"}, {"ab\r", "ab\r"}, {"", ""}, {"\n", ""}});
  EXPECT_EQ(RTRIM(nullptr), nullptr);
}

TEST(FixedText, Lentrim) {
  EXPECT_EQ(LENTRIM("ab \n "), 2);
  EXPECT_EQ(LENTRIM("ab\r "), 3);  // a carriage return counts
  EXPECT_EQ(LENTRIM(""), 0);
  EXPECT_EQ(LENTRIM("   "), 0);
  EXPECT_EQ(LENTRIM(nullptr), 0);
}

TEST(FixedText, CaseTable) {
  // Every code: only the three letter ranges change, both ways.
  for (int c = 0; c < 256; c++) {
    int up = c, low = c;
    if (c >= 0x61 && c <= 0x7A) up = c - 0x20;
    if (c >= 0xA0 && c <= 0xAF) up = c - 0x20;
    // In code page 866 the small Russian letters lie in two separate runs, and the second is 0x50
    // away from its capitals: 0xEF minus 0x50 is 0x9F.
    if (c >= 0xE0 && c <= 0xEF) up = c - 0x50;
    if (c >= 0x41 && c <= 0x5A) low = c + 0x20;
    if (c >= 0x80 && c <= 0x8F) low = c + 0x20;
    if (c >= 0x90 && c <= 0x9F) low = c + 0x50;
    EXPECT_EQ(UPCHAR(c), up) << c;
    EXPECT_EQ(LOCHAR(c), low) << c;
  }
  EXPECT_EQ(UPCHAR(0xF1), 0xF1);
  EXPECT_EQ(LOCHAR(0xF0), 0xF0);
  // A char argument gives a char result.
  EXPECT_EQ(UPCHAR('д'), 'Д');
  // Where char is signed this letter is -17 and its capital -97. A routine answering in int would
  // return 159 and the comparison would fail.
  EXPECT_EQ(UPCHAR('я'), 'Я');
  EXPECT_EQ(LOCHAR('П'), 'п');
  EXPECT_EQ(edit("Иванов ivanov ёЁ 1", UPPER), "ИВАНОВ IVANOV ёЁ 1");
  EXPECT_EQ(edit("ПРИВЕТ Мир AZ", LOWER), "привет мир az");
}

TEST(FixedText, Zerofill) {
  // Trailing blanks shift the text to the right: "1 2 " is taken as " 1 2", then the blanks become
  // zeros, giving "0102". The length does not change.
  check_all(ZEROFILL, "ZEROFILL",
            {{"  12", "0012"}, {"12  ", "0012"}, {"1 2 ", "0102"}, {"   ", "000"}, {"", ""}, {"7", "7"}, {" ", "0"}});
}

TEST(FixedText, StripzAndNumnorm) {
  check_all(STRIPZ, "STRIPZ", {{"-007", "-7"}, {"000", ""}, {"+0+5", "5"}, {" 05", " 05"}, {"-", "-"}, {"", ""}, {"10", "10"}});
  // Zeros at the end go just after a point: "-0012.500" becomes "-12.5" but "100" stays. A zero
  // value becomes an empty text, and "-0.5" loses its zero to become "-.5".
  check_all(NUMNORM, "NUMNORM",
            {{"-0012.500", "-12.5"},
             {"  +7.0", "7"},
             {"100", "100"},
             {"0.000", ""},
             {"5.", "5"},
             {"-", "-"},
             {"0", ""},
             {"", ""},
             {"-0.5", "-.5"},
             {"10.0", "10"},
             {".", ""}});
}

TEST(FixedText, Iszero) {
  EXPECT_EQ(ISZERO(""), 1);
  EXPECT_EQ(ISZERO(" 0.00"), 1);
  EXPECT_EQ(ISZERO(nullptr), 1);
  EXPECT_EQ(ISZERO("0.01"), 0);
  EXPECT_EQ(ISZERO("-0"), 0);
}

TEST(FixedText, Strtoi) {
  // The result wraps to 16 bits: 70000 minus 65536 is 4464, and 32768 turns into -32768. Signs may
  // repeat and be mixed with blanks before the digits, and a single minus among them makes the
  // number negative.
  struct {
    const char* text;
    int want;
  } cases[] = {
      {" - 12", -12}, {"12abc", 12}, {"", 0},          {"abc", 0},         {"+-+7", -7},
      {"32767", 32767}, {"32768", -32768}, {"65536", 0}, {"70000", 4464}, {"-32768", -32768},
      {"  +", 0},     {"007", 7},
  };
  for (const auto& c : cases) EXPECT_EQ(STRTOI(c.text), c.want) << c.text;
  EXPECT_EQ(STRTOI(nullptr), 0);
}

TEST(FixedText, IntegersWrittenToWidth) {
  // The fill goes before the sign, so -7 in width 5 is "000-7". A zero is written as blanks unless
  // the fill is '0'. Text wider than the field loses its last digits: 12345 in 3 is "123".
  struct {
    int value, width;
    const char* itoal;
    const char* itoar0;  // fill "0"
    const char* itoarb;  // fill blank
  } cases[] = {
      {7, 5, "7    ", "00007", "    7"},
      {-7, 5, "-7   ", "000-7", "   -7"},
      {0, 5, "     ", "00000", "     "},
      {0, 3, "   ", "000", "   "},
      {12345, 3, "123", "123", "123"},
      {-32767, 6, "-32767", "-32767", "-32767"},
      {32767, 2, "32", "32", "32"},
      {5, 0, "", "", ""},
      {5, -3, "", "", ""},
      // Beyond 16 bits the full digits are written, still within the width.
      {-32768, 7, "-32768 ", "0-32768", " -32768"},
      {INT_MIN, 4, "-214", "-214", "-214"},
      {INT_MAX, 12, "2147483647  ", "002147483647", "  2147483647"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " in " + std::to_string(c.width));
    // A width of 0 or less writes just the terminator at buf[0], so buf[1] must still hold the
    // guard.
    int w = c.width > 0 ? c.width : 0;
    char buf[32];
    std::memset(buf, '#', sizeof buf);
    ITOAL(buf, c.value, c.width);
    EXPECT_STREQ(buf, c.itoal);
    EXPECT_EQ(buf[w + 1], '#');
    std::memset(buf, '#', sizeof buf);
    ITOAR(buf, c.value, c.width, '0');
    EXPECT_STREQ(buf, c.itoar0);
    EXPECT_EQ(buf[w + 1], '#');
    ITOAR(buf, c.value, c.width, ' ');
    EXPECT_STREQ(buf, c.itoarb);
  }
}

TEST(FixedText, Strfill) {
  char buf[8];
  std::memset(buf, '#', sizeof buf);
  EXPECT_STREQ(STRFILL(buf, 3, '-'), "---");
  EXPECT_EQ(buf[4], '#');
  EXPECT_STREQ(STRFILL(buf, 0, '-'), "");
  EXPECT_STREQ(STRFILL(buf, -1, '-'), "");
}

struct FmtCase {
  const char* text;
  int width, decimals;
  const char* sep;
  const char* flatout;
  const char* flatin;
};

TEST(FixedTextEditions, Fmtnum) {
  // flatout keeps typed leading zeros and flatin drops them, so "007.50" is "007,50" or "7,50".
  // The first characters of the layout survive a narrow width, whatever they are: "12 , 345" in 5
  // becomes "12 , ".
  const FmtCase cases[] = {
      {"007.50", 7, 2, ",", " 007,50", "   7,50"},
      {"-0.5", 6, 2, ",", " -0,50", " -0,50"},
      {"3.14159", 8, 2, ".", "    3.14", "    3.14"},
      {"  .5", 5, 2, ",", " 0,50", " 0,50"},
      {"0.00", 4, 2, ",", "    ", "    "},
      {"", 3, 0, ",", "   ", "   "},
      {"123456", 4, 0, ".", "1234", "1234"},    // cut to the width
      {"12.345", 5, 3, " , ", "12 , ", "12 , "},  // a long separator is cut with the rest
      {"-", 5, 2, ",", " -,00", "-0,00"},
      {"-.5", 6, 1, ",", "   -,5", "  -0,5"},
      {"+12", 4, 0, ",", " +12", "  12"},
      {"42", 0, 2, ",", "", ""},
      {"  12  ", 5, 1, "", "  120", "  120"},
      {"12.50 \r\n", 6, 1, ",", "  12,5", "  12,5"},
      {"00012.300", 8, 2, ".", "00012.30", "   12.30"},
  };
  for (const FmtCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " w" + std::to_string(c.width) + " d" + std::to_string(c.decimals));
    char buf[64];
    std::memset(buf, '#', sizeof buf);
    std::strcpy(buf, c.text);
    FMTNUM(buf, c.width, c.decimals, c.sep);
    const char* want = edition() == Edition::flatin ? c.flatin : c.flatout;
    EXPECT_STREQ(buf, want);
    // The input may be longer than the width, so the larger of the two bounds what may be written:
    // "123456" in width 4 allows bytes 0 to 6.
    std::size_t end = std::strlen(c.text) > static_cast<std::size_t>(c.width) ? std::strlen(c.text) : c.width;
    for (std::size_t i = end + 1; i < sizeof buf; i++) EXPECT_EQ(buf[i], '#') << i;
  }
}

TEST(FixedText, FmtnumLongLayout) {
  // A layout longer than any screen line still ends within the width.
  std::string text = std::string(300, '9') + "." + std::string(300, '1');
  // 300 digits, a separator and 400 decimals make 701 characters, more than the 601 of this text,
  // so the layout must be cut before it reaches the buffer.
  std::string buf = text;
  FMTNUM(buf.data(), 10, 400, ",");
  EXPECT_STREQ(buf.c_str(), "9999999999");
}

TEST(FixedText, Compare) {
  // Trailing blanks do not count. Codes compare as signed, so "я", 0xEF, is -17 and sorts before
  // "z", and 0xA0 sorts before the 0 of the terminator.
  struct {
    const char* a;
    const char* b;
    int cmpb, icmpb;
  } cases[] = {
      {"abc", "abd", -1, -1},
      {"abc ", "abc", 0, 0},
      {"abc", "abc   ", 0, 0},
      {"abd", "abc", 1, 1},
      {"ab", "abc", -1, -1},
      {"ab", "ab\xA0", 1, 1},  // codes from 0x80 sort before the end of the text
      {"я", "z", -1, -1},
      {"Иванов", "иванов  ", -1, 0},
      {"ABC", "abc", -1, 0},
      {"", "   ", 0, 0},
      {"", "", 0, 0},
      {"a b", "a", 1, 1},
      {"a", "a\t", -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + "|" + c.b);
    EXPECT_EQ(STRCMPB(c.a, c.b), c.cmpb);
    EXPECT_EQ(STRCMPB(c.b, c.a), -c.cmpb);
    EXPECT_EQ(STRICMPB(c.a, c.b) == 0, c.icmpb == 0);
    if (c.icmpb) {
      EXPECT_EQ(STRICMPB(c.a, c.b), c.icmpb);
    }
  }
  EXPECT_EQ(STRCMPB(nullptr, ""), 0);
  EXPECT_EQ(STRICMPB("a", nullptr), 1);
}

TEST(FixedText, Strat) {
  // Positions count from 1 and 0 means not found; start is the number of characters to skip. The
  // name in "FIELD+NAME" is at 7, so a start of 6 finds it and 7 does not. A negative start counts
  // as 0.
  struct {
    const char* text;
    const char* pattern;
    int start, want;
  } cases[] = {
      {"FIELD+NAME", "name", 0, 7}, {"FIELD+NAME", "name", 7, 0}, {"FIELD+NAME", "name", 6, 7},
      {"AAB", "AB", 0, 2},          {"abc", "", 0, 0},            {"abc", "abcd", 0, 0},
      {"abc", "c", 3, 0},           {"abc", "c", 99, 0},          {"abc", "A", -5, 1},
      {"Поле ИМЯ", "имя", 0, 6},    {"", "a", 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(STRAT(c.text, c.pattern, c.start), c.want) << c.text << " / " << c.pattern << " @" << c.start;
}

}  // namespace
