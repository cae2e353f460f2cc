// Growing strings: allocation, composition, padding, pieces, templates and
// numbers in growing strings.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/dstr.h"
#include "support/edition.h"

namespace {

std::string take(Dstr* d) {
  // A null string becomes "<null>", so a test can tell it from an allocated empty text. The copy
  // is made before the free, which ends the life of the characters.
  std::string s = *d ? *d : "<null>";
  STRFREE(d);
  return s;
}

Dstr make(const char* s) {
  Dstr d = nullptr;
  // A null argument leaves the string unallocated; STRCPY would turn it into an allocated empty
  // text.
  if (s) STRCPY(&d, s);
  return d;
}

TEST(Dstr, CopyOfNullIsAnAllocatedEmptyText) {
  Dstr d = nullptr;
  char* r = STRCPY(&d, nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(r, d);
  EXPECT_STREQ(d, "");
  STRCPY(&d, "абв");
  EXPECT_STREQ(d, "абв");
  STRFREE(&d);
  EXPECT_EQ(d, nullptr);
  STRFREE(&d);  // freeing an absent text is harmless
}

TEST(Dstr, CopyOfItsOwnTail) {
  Dstr d = make("  hello");
  // The source lies in the destination's own block, so the block must not be released before the
  // characters are taken from it.
  STRCPY(&d, d + 2);
  EXPECT_EQ(take(&d), "hello");
}

TEST(Dstr, SimAndNew) {
  Dstr d = nullptr;
  EXPECT_STREQ(STRSIM(&d, 3, '*'), "***");
  EXPECT_STREQ(STRSIM(&d, 0, '*'), "");
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(STRSIM(&d, -4, '*'), "");
  STRFREE(&d);

  char* n = STRNEW(32);
  for (int i = 0; i <= 32; i++) EXPECT_EQ(n[i], '\0');
  STRFREE(&n);
}

TEST(Dstr, JoinAndAdd) {
  Dstr d = nullptr;
  EXPECT_STREQ(STRJOIN(&d, "ab", "cd"), "abcd");
  EXPECT_STREQ(STRJOIN(&d, nullptr, nullptr), "");
  EXPECT_STREQ(STRADD(&d, "x"), "x");
  EXPECT_STREQ(STRADD(&d, nullptr), "x");
  EXPECT_STREQ(STRADD(&d, "yz"), "xyz");
  // Arguments may be the destination's own text.
  EXPECT_STREQ(STRJOIN(&d, d, d), "xyzxyz");
  // d + 4 is "yz" within "xyzxyz". Growing may move the block, so the tail has to be read in a way
  // that survives the move.
  EXPECT_STREQ(STRADD(&d, d + 4), "xyzxyzyz");
  STRFREE(&d);

  Dstr n = nullptr;
  EXPECT_STREQ(STRADD(&n, "q"), "q");
  STRFREE(&n);
}

TEST(Dstr, VariadicLists) {
  Dstr d = make("old");
  // A null pointer ends the list and an empty text does not, so a null cannot stand for a missing
  // piece here as it can in STRJOIN.
  EXPECT_STREQ(STRCPYV(&d, "a", "", "bc", nullptr), "abc");
  EXPECT_STREQ(STRADDV(&d, "-", "d", nullptr), "abc-d");
  EXPECT_STREQ(STRADDV(&d, nullptr), "abc-d");
  EXPECT_STREQ(STRCPYV(&d, "<", d, ">", nullptr), "<abc-d>");
  EXPECT_STREQ(STRCPYV(&d, nullptr), "");
  Dstr e = nullptr;
  EXPECT_STREQ(STRADDV(&e, "x", "y", nullptr), "xy");
  STRFREEV(&d, &e, nullptr);
  EXPECT_EQ(d, nullptr);
  EXPECT_EQ(e, nullptr);
}

struct PadCase {
  const char* text;
  int width;
  char fill;
  const char* padl;
  const char* padr;
  const char* padc;
};

TEST(Dstr, Padding) {
  // PADL does not shorten a text; PADR and PADC cut it to the width. When the fill is odd PADC
  // puts the extra character on the right: "ab" in 5 gets one and two. With a blank fill PADC does
  // not count leading blanks as text, so "  ab" in 6 is "  ab  "; with '*' it is "*  ab*".
  const PadCase cases[] = {
      {"abcdef", 3, ' ', "abcdef", "abc", "abc"},
      {"ab", 5, ' ', "   ab", "ab   ", " ab  "},
      {"ab", 2, '.', "ab", "ab", "ab"},
      {"  ab", 6, ' ', "    ab", "  ab  ", "  ab  "},
      {"  ab", 6, '*', "**  ab", "  ab**", "*  ab*"},
      {"", 3, '0', "000", "000", "000"},
      {nullptr, 2, '-', "--", "--", "--"},
      {"abc", 0, ' ', "abc", "", ""},
      {"abc", -2, ' ', "abc", "", ""},
      {"x", 4, '.', "...x", "x...", ".x.."},
  };
  for (const PadCase& c : cases) {
    SCOPED_TRACE(std::string(c.text ? c.text : "<null>") + " to " + std::to_string(c.width));
    Dstr d = make(c.text);
    PADL(&d, c.width, c.fill);
    EXPECT_EQ(take(&d), c.padl);
    d = make(c.text);
    PADR(&d, c.width, c.fill);
    EXPECT_EQ(take(&d), c.padr);
    d = make(c.text);
    PADC(&d, c.width, c.fill);
    EXPECT_EQ(take(&d), c.padc);
  }
}

TEST(Dstr, PadlOfNullToZeroStaysNull) {
  Dstr d = nullptr;
  // With nothing to write, PADL leaves the pointer null instead of allocating an empty text.
  EXPECT_EQ(PADL(&d, 0, ' '), nullptr);
}

TEST(Dstr, Substr) {
  // Positions count from 1. A length of 0 means up to the end, so 2, 0 gives "ello", while a
  // negative length or a start outside the text gives an empty one.
  struct {
    const char* text;
    int start, length;
    const char* want;
  } cases[] = {
      {"hello", 2, 3, "ell"}, {"hello", 0, 3, ""},   {"hello", 6, 3, ""},   {"hello", 2, 0, "ello"},
      {"hello", 5, 9, "o"},   {"hello", -1, 2, ""},  {"hello", 1, -3, ""},  {"", 1, 0, ""},
      {nullptr, 1, 4, ""},    {"hello", 99999, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.length));
    Dstr d = nullptr;
    SUBSTR(c.text, &d, c.start, c.length);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(take(&d), c.want);
  }
  Dstr self = make("abcdef");
  SUBSTR(self, &self, 3, 2);
  EXPECT_EQ(take(&self), "cd");
}

TEST(Dstr, Upto) {
  // The piece runs from start to just before the delimiter, or to the end without one. In "12.50"
  // start 3 is the point itself and gives "", start 4 gives "50".
  struct {
    const char* text;
    int start;
    char delim;
    const char* want;
  } cases[] = {
      {"12.50", 1, '.', "12"}, {"12.50", 4, '.', "50"}, {"12.50", 3, '.', ""}, {"abc", 1, ',', "abc"},
      {"abc", 0, ',', ""},     {"abc", 4, ',', ""},     {"abc", 9, ',', ""},  {"", 1, ',', ""},
      {nullptr, 1, ',', ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text ? c.text : "<null>") + " from " + std::to_string(c.start));
    Dstr d = nullptr;
    STRUPTO(c.text, &d, c.start, c.delim);
    EXPECT_EQ(take(&d), c.want);
  }
  Dstr self = make("key=value");
  STRUPTO(self, &self, 1, '=');
  EXPECT_EQ(take(&self), "key");
}

TEST(Dstr, Expand) {
  // A number after "@" stands for that many blanks, with its digits read together: "a@12" is "a"
  // and twelve blanks.
  struct {
    const char* templ;
    std::string want;
  } cases[] = {
      {"Имя@3:", "Имя   :"}, {"plain", "plain"},   {"", ""},         {"a@2@3b", "a  b"},
      {"@1x", " x"},          {"x@0y", "xy"},       {"x@", "x"},      {"@@5z", "z"},
      {"a@12", "a" + std::string(12, ' ')}, {"@ 2x", "   2x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.templ);
    Dstr d = make("previous");
    STREXPAND(c.templ, &d);
    EXPECT_EQ(take(&d), c.want);
  }
  Dstr n = nullptr;
  STREXPAND(nullptr, &n);
  EXPECT_EQ(take(&n), "");
}

TEST(Dstr, FormatNumericText) {
  // Surplus decimals are cut, not rounded: "12.9" with 0 decimals is "12". Missing ones are filled
  // with zeros, ".5" gets no zero in front, and a number wider than the field stays whole.
  struct {
    const char* text;
    int width, decimals;
    const char* want;
  } cases[] = {
      {"3.14159", 8, 2, "    3.14"}, {"0.00", 8, 2, "        "}, {".5", 8, 2, "     .50"},
      {"  12  ", 5, 0, "   12"},     {"12.9", 5, 0, "   12"},     {"12", 6, 3, "12.000"},
      {"123456", 3, 0, "123456"},    {"", 4, 2, "    "},         {"-1.5", 7, 1, "   -1.5"},
      {"007.5", 7, 2, " 007.50"},    {"1.5 3", 5, 2, "  1.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Dstr d = make(c.text);
    STRFMTN(&d, c.width, c.decimals);
    EXPECT_EQ(take(&d), c.want);
  }
  Dstr n = nullptr;
  STRFMTN(&n, 3, 1);
  EXPECT_EQ(take(&n), "   ");
}

TEST(Dstr, Itos) {
  struct {
    int value, width;
    char fill;
    const char* want;
  } cases[] = {
      {42, 5, '0', "00042"}, {-5, 4, '0', "00-5"}, {0, 3, '0', "000"}, {0, 3, ' ', "   "},
      {12345, 3, ' ', "123"}, {7, 0, ' ', ""},     {-32767, 6, ' ', "-32767"},
  };
  for (const auto& c : cases) {
    Dstr d = nullptr;
    ITOS(c.value, &d, c.width, c.fill);
    EXPECT_EQ(take(&d), c.want) << c.value;
  }
}

TEST(DstrEditions, Ltos) {
  struct {
    // Unlike ITOS, LTOS does not cut to the width: 123456 in width 3 stays whole. The editions
    // differ on a zero with a blank fill, which flatin leaves blank.
    std::uint32_t value;
    int width;
    char fill;
    const char* flatout;
    const char* flatin;
  } cases[] = {
      {0, 4, ' ', "   0", "    "},
      {0, 0, ' ', "0", ""},
      {7, 3, '0', "007", "007"},
      {123456, 3, ' ', "123456", "123456"},
      {4294967295u, 12, ' ', "  4294967295", "  4294967295"},
      {100, 5, '*', "**100", "**100"},
  };
  for (const auto& c : cases) {
    Dstr d = nullptr;
    LTOS(c.value, &d, c.width, c.fill);
    if (edition() == Edition::flatin)
      EXPECT_EQ(take(&d), c.flatin) << c.value;
    else
      EXPECT_EQ(take(&d), c.flatout) << c.value;
  }
}

TEST(Dstr, LongTexts) {
  // No artificial limit on the length of a growing string.
  Dstr d = nullptr;
  STRSIM(&d, 70000, 'x');
  PADR(&d, 70002, '.');
  STRADD(&d, "!");
  EXPECT_EQ(std::string(d).size(), 70003u);
  // The last two of the 70000 x's are followed by two dots from PADR and the mark from STRADD,
  // 70003 characters in all; a length held in 16 bits would have wrapped.
  EXPECT_EQ(std::string(d).substr(69998), "xx..!");
  STRFREE(&d);
}

}  // namespace
