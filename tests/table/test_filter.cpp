// Filters, visibility and the scope test.
#include "tabletest.h"

using namespace tabletest;

namespace {

struct FilterTest : TableTest {
  void SetUp() override {
    Dbf_creat("f", "NAME,,C,10;SUMMA,,N,8,2;BORN,,D");
    Dbfuse("f", nullptr, nullptr, 0);
    struct {
      const char *name, *summa, *born;
    } rows[] = {
        {"ИВАНОВ", "    5.00", "19800101"},   // 1
        {"Петров", "  100.00", "19951231"},   // 2
        {"иванов", "   12.50", "20010615"},   // 3
        {"5.00", "   -3.00", "19900101"},     // 4
        {"IVANOV", "  250.00", "19700101"},   // 5
        {"Иванович", "    0.00", ""},         // 6, marked deleted below
        {"Сидоров", "   99.99", "19991231"},  // 7
    };
    for (auto& r : rows) {
      Dbfblank();
      Putfld("NAME", 0, r.name);
      Putfld("SUMMA", 0, r.summa);
      Putfld("BORN", 0, r.born);
      Dbfappend();
    }
    Dbfgoto(6);
    Dbfdel();
  }
  void TearDown() override {
    Dbfuserfilter = Dbfacceptall;
    TableTest::TearDown();
  }
};

TEST_F(FilterTest, Conditions) {
  struct Case {
    const char* filter;
    std::vector<int> visible;
  } cases[] = {
      {nullptr, {1, 2, 3, 4, 5, 7}},
      {"", {1, 2, 3, 4, 5, 7}},
      {"NAME=иванов", {1, 3}},
      {"name=Ivanov", {5}},
      {"NAME!=иванов", {2, 4, 5, 7}},
      {"NAME=сИДОРОВ", {7}},     // р-я fold with Р-Я as well
      {"NAME{РОВ", {2, 7}},
      {"SUMMA!=5", {2, 3, 4, 5, 7}},
      {"SUMMA=+5.000", {1}},
      {"SUMMA>=-3", {1, 2, 3, 4, 5, 7}},
      {"SUMMA=5", {1}},     // numeric on an N field
      {"NAME=5", {}},       // text on a C field holding 5.00
      {"NAME=5.00", {4}},
      {"SUMMA>12.5", {2, 5, 7}},
      {"SUMMA>=12.5", {2, 3, 5, 7}},
      {"SUMMA<0", {4}},
      {"SUMMA<=5", {1, 4}},
      {"RECNO>=3&RECNO<=5", {3, 4, 5}},
      {"RECNO=2|RECNO=7", {2, 7}},
      {"recno<3", {1, 2}},
      {"NAME{ван", {1, 3}},
      {"NAME{ВАН|NAME{IVA", {1, 3, 5}},
      {"NAME{ИВАН&SUMMA>=10|RECNO<2", {1, 3}},
      {"BORN>19900000", {2, 3, 4, 7}},  // the digits of a date as a number
      {"BORN>=19900101&BORN<20000000", {2, 4, 7}},
      {"NAME =иванов", {1, 3}},  // trailing blanks of a name do not count
      {"  NAME=иванов  ", {1, 3}},
      {"NAME= иванов", {}},      // leading blanks of a value do
      {"NAME=>иванов", {}},      // the operator is "=", the value ">иванов"
      {"NOPE=1", {}},            // no such field: the condition fails
      {"NAME", {}},              // no operator: likewise
      {"NAME=иванов|NOPE=1", {1, 3}},
      {"NAME=иванов&", {1, 3}},  // a trailing "&" adds no condition
      {"*anything", {1, 2, 3, 4, 5, 7}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.filter ? c.filter : "(null)");
    Dbffilter(c.filter);
    EXPECT_EQ(walk_numbers(), c.visible);
    // Backward the same records, in reverse.
    std::vector<int> back;
    for (Ntxbottom(); !Dbfbof(); Ntxskip(-1)) back.push_back(Dbfrecno());
    EXPECT_EQ(std::vector<int>(back.rbegin(), back.rend()), c.visible);
  }
}

TEST_F(FilterTest, GroupCount) {
  EXPECT_EQ(Dbffilter("A=1|B=2&C=3|D=4"), 3);
  EXPECT_EQ(M_ALEN(Curarea->filter), 3);
  EXPECT_EQ(Dbffilter("A=1|"), 1);
  EXPECT_EQ(Dbffilter(nullptr), 0);
  EXPECT_EQ(Curarea->filter, nullptr);
  EXPECT_EQ(Dbffilter(""), 0);
}

int seen_calls;
std::string seen_text;
int only_petrov(const char* text) {
  seen_calls++;
  seen_text = text;
  return rtrim(Getfld("NAME", 0)) == "Петров";
}

TEST_F(FilterTest, ApplicationFilter) {
  Dbfuserfilter = only_petrov;
  Dbffilter("*mine|NAME=иванов");
  seen_calls = 0;
  EXPECT_EQ(walk_numbers(), (std::vector<int>{2}));
  EXPECT_GT(seen_calls, 0);
  EXPECT_EQ(seen_text, "mine");
}

TEST_F(FilterTest, DeletedIsNeverVisible) {
  Dbffilter("RECNO=6");
  Dbfgoto(6);
  EXPECT_EQ(Dbfvisible(), 0);
  EXPECT_EQ(walk_numbers(), std::vector<int>{});
}

// Nothing visible: top and bottom both leave both flags set.
TEST_F(FilterTest, NothingVisible) {
  Dbffilter("NAME=nobody");
  Ntxtop();
  EXPECT_EQ(Dbfeof(), 1);
  EXPECT_EQ(Dbfbof(), 1);
  Ntxbottom();
  EXPECT_EQ(Dbfeof(), 1);
  EXPECT_EQ(Dbfbof(), 1);
  Ntxskip(1);
  Ntxskip(-1);
  EXPECT_EQ(Dbfeof() + Dbfbof(), 2);
}

TEST_F(FilterTest, SkipsStopAtTheLastVisible) {
  Dbffilter("RECNO>=3&RECNO<=5");
  EXPECT_EQ(Ntxtop(), 3);
  Ntxskip(-1);
  EXPECT_EQ(Dbfbof(), 1);
  EXPECT_EQ(Dbfrecno(), 3);
  EXPECT_EQ(rtrim(Getfld("NAME", 0)), "иванов");
  Ntxskip(-1);  // does nothing more
  EXPECT_EQ(Dbfrecno(), 3);
  EXPECT_EQ(Ntxbottom(), 5);
  Ntxskip(1);
  EXPECT_EQ(Dbfeof(), 1);
  EXPECT_EQ(Dbfrecno(), 5);
  EXPECT_EQ(rtrim(Getfld("NAME", 0)), "IVANOV");
  Ntxskip(1);
  EXPECT_EQ(Dbfrecno(), 5);
  Ntxskip(-1);
  EXPECT_EQ(Dbfrecno(), 4);
  EXPECT_EQ(Dbfeof() + Dbfbof(), 0);
}

// A filter set or cleared between two steps holds from the next one.
TEST_F(FilterTest, SetInTheMiddleOfAWalk) {
  Ntxtop();
  Ntxskip(1);
  Dbffilter("SUMMA>50");
  Ntxskip(1);
  EXPECT_EQ(Dbfrecno(), 5);
  Dbffilter("");
  Ntxskip(-1);
  EXPECT_EQ(Dbfrecno(), 4);
}

TEST_F(FilterTest, ScopeTest) {
  EXPECT_EQ(Dbfinscope("anything"), 1);  // no scope
  struct Case {
    const char *low, *high, *key;
    int in;
  } cases[] = {
      {"B", nullptr, "B", 1},  {"B", nullptr, "BXY", 1}, {"B", nullptr, "AZ", 0},
      {"B", nullptr, "C", 0},  {"B", nullptr, "", 0},    {"1", "3", "1", 1},
      {"1", "3", "2999", 1},   {"1", "3", "3zz", 1},     {"1", "3", "4", 0},
      {"1", "3", "0999", 0},   {"Ив", "Ив", "Иванов", 1}, {"Ив", nullptr, "ив", 0},
      {"", nullptr, "x", 1},   {"\x80", "\xEF", "\xAF", 1}, {"\x80", "\xEF", "\xF0", 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.low) + "/" + (c.high ? c.high : "-") + "/" + c.key);
    STRCPY(&Curarea->scope_switch, "X");
    STRCPY(&Curarea->scope_low, c.low);
    if (c.high) STRCPY(&Curarea->scope_high, c.high);
    else STRFREE(&Curarea->scope_high);
    EXPECT_EQ(Dbfinscope(c.key), c.in);
  }
}

// Without an index that has a file there is no scope to set.
TEST_F(FilterTest, ScopeNeedsAnIndex) {
  STRCPY(&Curarea->scope_switch, "X");
  Dbfgoto(2);
  Dbfscope("X=B");
  EXPECT_EQ(Curarea->scope_switch, nullptr);
  EXPECT_EQ(Dbfrecno(), 2);
  STRCPY(&Curarea->scope_switch, "X");
  Dbfscopekey("B", "C");
  EXPECT_EQ(Curarea->scope_switch, nullptr);
  STRCPY(&Curarea->scope_switch, "X");
  STRCPY(&Curarea->scope_low, "L");
  Dbfscope("");
  EXPECT_EQ(Curarea->scope_switch, nullptr);
  EXPECT_EQ(Curarea->scope_low, nullptr);
  EXPECT_EQ(Dbfrecno(), 2);
  // A scope left over does not change record order navigation.
  STRCPY(&Curarea->scope_switch, "X");
  STRCPY(&Curarea->scope_low, "Q");
  EXPECT_EQ(walk_numbers(), (std::vector<int>{1, 2, 3, 4, 5, 7}));
}

}  // namespace

// "{" folds letter case through a table of its own: against the library's
// STRAT, over every Cyrillic and Latin letter in both cases, Ё/ё (which do
// not fold), digits and signs; matches at every place of a field, across
// the eight-byte words the search reads, at its very end, past a NUL in
// it, and values longer than the field.
TEST(FilterFold, OccursAsStratSays) {
  testutil::TempDir dir;
  // Every letter of code page 866 in upper and lower case, and others.
  std::string letters;
  for (int c = 0x41; c <= 0x5A; c++) letters += static_cast<char>(c), letters += static_cast<char>(c + 0x20);
  for (int c = 0x80; c <= 0x9F; c++) letters += static_cast<char>(c), letters += static_cast<char>(UPCHAR(c) == c ? LOCHAR(c) : c);
  letters += "\xF0\xF1" "0123456789 .-+{}";
  const int width = 19;  // not a multiple of eight
  std::vector<std::string> values;
  for (std::size_t at = 0; at + width <= letters.size(); at += 7) values.push_back(letters.substr(at, width));
  values.push_back("Иванов Пётр Ёлкин  ");
  values.push_back(std::string("абв\0где", 7) + std::string(width - 7, ' '));  // a NUL inside
  values.push_back(std::string(width, 'Я'));
  Dbf_creat("c", ("V,,C," + std::to_string(width)).c_str());
  Dbfuse("c", nullptr, nullptr, 0);
  for (auto& v : values) {
    Dbfappendrec((" " + v).c_str());
  }
  std::vector<std::string> patterns = {"а", "Я", "я", "ЯЯЯЯЯЯЯЯЯ", "ивАНОВ", "ПЁТР", "пётр", "ЁЛКИН", "ёлкин", "где",
                                       "ВГ", "z", "Zz", "  ", "9 .-", "}", "ЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯ", "й", "ЙкЛмНоП"};
  for (std::size_t at = 0; at + 9 <= letters.size(); at += 5) patterns.push_back(letters.substr(at, 1 + at % 9));
  for (std::string p : patterns) {
    std::string hex;
    for (unsigned char c : p) hex += "0123456789abcdef"[c >> 4], hex += "0123456789abcdef"[c & 15];
    SCOPED_TRACE(hex);
    Dbffilter(("V{" + p).c_str());
    while (!p.empty() && p.back() == ' ') p.pop_back();  // the condition is trimmed
    for (int r = 1; r <= Dbfreccount(); r++) {
      Dbfgoto(r);
      std::string v(Getfld("V", 0));  // up to a NUL, as any text
      EXPECT_EQ(Dbfvisible() != 0, STRAT(v.c_str(), p.c_str(), 0) > 0) << r;
    }
  }
  Dbf_close(nullptr);
}
