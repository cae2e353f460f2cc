// Dynamic arrays: integer, long and string arrays, splitting a text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/arrays.h"
#include "support/dstr.h"

namespace {

// Elements count from 1, since slot 0 holds the header. A null element comes out as "", and an
// absent array (length -1) gives an empty list just as an empty one does, so tests that care about
// the difference check the pointer or M_ALEN as well.
std::vector<std::string> items(Marr a) {
  std::vector<std::string> v;
  for (int i = 1; i <= M_ALEN(a); i++) v.push_back(a[i] ? a[i] : "");
  return v;
}

std::vector<int> longs(Larr a) {
  std::vector<int> v;
  for (int i = 1; i <= L_ALEN(a); i++) v.push_back(a[i]);
  return v;
}

using Strings = std::vector<std::string>;
using Ints = std::vector<int>;

TEST(Arrays, IntegerArray) {
  Iarr a = nullptr;
  // -1 means no array at all, 0 an array without elements.
  EXPECT_EQ(I_ALEN(a), -1);
  I_ASIZE(&a, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(I_ALEN(a), 0);
  I_AFREE(&a);
  EXPECT_EQ(a, nullptr);

  // Adding to a null array creates it. The result is the new count, which is also the index of the
  // added element.
  EXPECT_EQ(I_AADD(&a, 11), 1);
  EXPECT_EQ(I_AADD(&a, 22), 2);
  EXPECT_EQ(I_AADD(&a, -33), 3);
  I_ASIZE(&a, 5);
  EXPECT_EQ(I_ALEN(a), 5);
  EXPECT_EQ(a[1], 11);
  EXPECT_EQ(a[3], -33);
  EXPECT_EQ(a[4], 0);
  EXPECT_EQ(a[5], 0);
  I_ASIZE(&a, 2);
  EXPECT_EQ(I_ALEN(a), 2);
  EXPECT_EQ(a[2], 22);
  I_ASIZE(&a, 3);
  EXPECT_EQ(a[3], 0);  // a dropped element does not come back
  // A negative size counts as zero: the elements go, the array stays.
  I_ASIZE(&a, -1);
  EXPECT_EQ(I_ALEN(a), 0);
  I_AFREE(&a);
  I_AFREE(&a);
}

TEST(Arrays, IntegerArrayHoldsTheLargest16BitCount) {
  Iarr a = nullptr;
  I_ASIZE(&a, 32767);
  EXPECT_EQ(I_ALEN(a), 32767);
  // With indices from 1, the count is also the last valid index.
  a[32767] = 9;
  I_AFREE(&a);
}

TEST(Arrays, LongArrayInsertAndDelete) {
  Larr a = nullptr;
  EXPECT_EQ(L_ALEN(a), -1);
  EXPECT_EQ(L_ADEL(&a, 1), -1);
  EXPECT_EQ(L_AADD(&a, 100000), 1);
  EXPECT_EQ(L_AADD(&a, 200000), 2);
  // The value comes first, then the place. Elements from that place on move up by one, and the new
  // count is returned.
  EXPECT_EQ(L_AINS(&a, 5, 1), 3);
  EXPECT_EQ(longs(a), (Ints{5, 100000, 200000}));
  EXPECT_EQ(L_AINS(&a, 7, 5), 4);  // beyond the end: appended
  EXPECT_EQ(L_AINS(&a, 6, 4), 5);  // at the last place
  EXPECT_EQ(longs(a), (Ints{5, 100000, 200000, 6, 7}));
  EXPECT_EQ(L_AINS(&a, 1, 0), 6);  // before the first: goes first
  EXPECT_EQ(L_AINS(&a, 2, -3), 7);
  EXPECT_EQ(longs(a), (Ints{2, 1, 5, 100000, 200000, 6, 7}));

  // Places run from 1 to the count, here 7. Anything outside gives -1 and changes nothing.
  EXPECT_EQ(L_ADEL(&a, 0), -1);
  EXPECT_EQ(L_ADEL(&a, 8), -1);
  EXPECT_EQ(L_ADEL(&a, 1), 6);
  EXPECT_EQ(L_ADEL(&a, 6), 5);
  // The two deletions before took the leading 2 and the final 7, so place 3 now holds 100000.
  EXPECT_EQ(L_ADEL(&a, 3), 4);
  EXPECT_EQ(longs(a), (Ints{1, 5, 200000, 6}));
  L_ASIZE(&a, 6);
  EXPECT_EQ(longs(a), (Ints{1, 5, 200000, 6, 0, 0}));
  for (int i = 0; i < 6; i++) L_ADEL(&a, 1);
  EXPECT_EQ(L_ALEN(a), 0);
  ASSERT_NE(a, nullptr);
  L_AFREE(&a);
  EXPECT_EQ(a, nullptr);

  Larr b = nullptr;
  // There is nothing to insert before, so place 3 falls back to the first.
  EXPECT_EQ(L_AINS(&b, 42, 3), 1);
  EXPECT_EQ(longs(b), (Ints{42}));
  L_AFREE(&b);
}

TEST(Arrays, StringArrayHeaderAndDelete) {
  Marr m = nullptr;
  EXPECT_EQ(M_ALEN(m), -1);
  M_AFREE(&m);  // nothing to free
  EXPECT_EQ(m, nullptr);

  EXPECT_EQ(M_AADD(&m, "a"), 1);
  EXPECT_EQ(M_AADD(&m, "b"), 2);
  EXPECT_EQ(M_AADD(&m, "c"), 3);
  // "INI*" and then the count, left-justified in five characters. Zero is written as five blanks,
  // as the deletions below show.
  EXPECT_STREQ(m[0], "INI*3    ");
  EXPECT_EQ(items(m), (Strings{"a", "b", "c"}));

  EXPECT_EQ(M_ADEL(&m, 0), -1);
  EXPECT_EQ(M_ADEL(&m, 4), -1);
  EXPECT_EQ(M_ADEL(&m, 2), 2);
  EXPECT_STREQ(m[0], "INI*2    ");
  EXPECT_EQ(items(m), (Strings{"a", "c"}));
  EXPECT_EQ(M_ADEL(&m, 2), 1);
  EXPECT_EQ(M_ADEL(&m, 1), 0);
  EXPECT_STREQ(m[0], "INI*     ");
  EXPECT_EQ(M_ALEN(m), 0);
  EXPECT_EQ(M_ADEL(&m, 1), -1);
  M_AFREE(&m);
  EXPECT_EQ(m, nullptr);
}

TEST(Arrays, StringArrayResize) {
  Marr m = nullptr;
  M_ASIZE(&m, 0);
  EXPECT_STREQ(m[0], "INI*     ");
  EXPECT_EQ(M_ALEN(m), 0);
  M_ASIZE(&m, 3);
  EXPECT_EQ(M_ALEN(m), 3);
  for (int i = 1; i <= 3; i++) EXPECT_EQ(m[i], nullptr);
  // A new slot is null, which the string functions take as an empty growing string.
  STRCPY(&m[2], "two");
  PADR(&m[2], 5, '.');  // elements are growing strings in place
  M_ASIZE(&m, 12345);
  EXPECT_STREQ(m[0], "INI*12345");
  EXPECT_STREQ(m[2], "two..");
  EXPECT_EQ(m[12345], nullptr);
  STRCPY(&m[1], "one");
  M_ASIZE(&m, 1);  // drops the strings beyond
  EXPECT_EQ(items(m), (Strings{"one"}));
  M_AADD(&m, m[1]);  // a text may come from the array itself
  EXPECT_EQ(items(m), (Strings{"one", "one"}));
  M_AADD(&m, nullptr);
  EXPECT_EQ(items(m), (Strings{"one", "one", ""}));
  M_AFREE(&m);
}

TEST(Arrays, StringArrayWithoutHeaderIsAbsent) {
  char bad[] = "XYZ*3";
  char* slots[2] = {bad, nullptr};
  EXPECT_EQ(M_ALEN(slots), -1);
  char short_header[] = "INI";
  slots[0] = short_header;
  // The letters alone pass as a header with no count, which reads as zero; other letters or a null
  // slot 0 mean no array.
  EXPECT_EQ(M_ALEN(slots), 0);
  slots[0] = nullptr;
  EXPECT_EQ(M_ALEN(slots), -1);
}

TEST(Arrays, FreeSeveral) {
  Marr a = nullptr, b = nullptr, c = nullptr;
  M_AADD(&a, "x");
  M_ASIZE(&b, 2);
  // The null argument ends the list. &c is an ordinary entry although the array it points to is
  // null.
  M_AFREEV(&a, &b, &c, nullptr);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(b, nullptr);
}

// Each delimiter closes an item, and text after the last delimiter makes one more. So ",," gives
// two empty items, "ab,,cd" gives three items and "ab," only one.
TEST(Arrays, Split) {
  struct {
    const char* text;
    char delim;
    Strings want;
  } cases[] = {
      {"ab,,cd", ',', {"ab", "", "cd"}},
      {",ab", ',', {"", "ab"}},
      {"ab,", ',', {"ab"}},
      {"", ',', {}},
      {",", ',', {""}},
      {",,", ',', {"", ""}},
      {"a,b,", ',', {"a", "b"}},
      {"abc", ',', {"abc"}},
      {"Имя;Тип;Длина", ';', {"Имя", "Тип", "Длина"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Marr m = nullptr;
    // An earlier element shows that the split replaces the contents instead of adding to them.
    M_AADD(&m, "old");
    EXPECT_EQ(STRSPLIT(c.text, &m, c.delim), static_cast<int>(c.want.size()));
    EXPECT_EQ(items(m), c.want);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(M_ALEN(m), static_cast<int>(c.want.size()));
    M_AFREE(&m);
  }
}

TEST(Arrays, SplitOwnElement) {
  Marr m = nullptr;
  M_AADD(&m, "x;y;z");
  // The text being split belongs to the array being replaced, so it must stay readable until the
  // pieces are copied.
  EXPECT_EQ(STRSPLIT(m[1], &m, ';'), 3);
  EXPECT_EQ(items(m), (Strings{"x", "y", "z"}));
  Marr n = nullptr;
  EXPECT_EQ(STRSPLIT(nullptr, &n, ';'), 0);
  // A null text still creates the array, hence 0 and not -1.
  EXPECT_EQ(M_ALEN(n), 0);
  M_AFREEV(&m, &n, nullptr);
}

}  // namespace
