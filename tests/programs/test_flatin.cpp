// flatin driven as a script drives it: the records it stores from the
// lines, read back by the outside reader; its refusals and its private
// table.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "progtest.h"
#include "support/dstr.h"
#include "testutil.h"

using namespace progtest;
namespace fs = std::filesystem;

namespace {

// The records of a loaded table without the FIELDS line.
std::string records(const std::string& table) {
  std::string d = dump(table);
  return d.substr(d.find('\n') + 1);
}

}  // namespace

// Each case: a numeric text cut from the line into a field of width W and
// D decimals, and what the field stores.
TEST(Flatin, NumericTextsAreNormalisedAndFitted) {
  struct Case {
    const char* text;
    int w, d;
    const char* stored;
  } cases[] = {
      {"0012.5", 8, 2, "   12.50"}, {"0012.5", 8, 0, "      12"}, {"0000", 4, 0, "    "},
      {"0.00", 6, 2, "      "},    {"-007.50", 8, 2, "   -7.50"}, {"-0", 3, 0, "   "},
      {"-0.00", 6, 2, "      "},   {"-0.5", 5, 0, "     "},     {"-0.5", 5, 1, "  -.5"}, {"0.001", 5, 2, "     "},
      {"  +3", 4, 0, "   3"},      {"12.00", 5, 0, "   12"},    {"1.239", 6, 2, "  1.23"},
  };
  testutil::TempDir dir;
  std::string rows, line, want = "R ";
  int i = 0;
  for (const Case& c : cases) {
    std::string name = "F" + std::to_string(++i);
    rows += name + "|N|" + std::to_string(c.w) + "|" + std::to_string(c.d) + "\n";
    std::string t = c.text;
    line += t + std::string(c.w - t.size(), ' ');
    want += std::string(i > 1 ? "|" : "") + c.stored;
  }
  make_description("opsdbf.dbf", rows);
  testutil::spit("n.txt", line + "\r\n");
  Result r = flatin({"n.txt"}, "F10");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(records("n.dbf"), want + "\n");
}

// How the rows cut the lines: fillers skip columns, "&" fields take none,
// short and empty lines leave blanks, long lines are read whole, CR LF and
// LF are the same, and a last line without a line end counts.
TEST(Flatin, LinesAreCutByTheRows) {
  testutil::TempDir dir;
  make_description("opsdbf.dbf", "NAME|C|4|0\n|C|2|0\n&CODE|C|3|0\nQTY|N|5|1\nCITY|C|3|0\n");
  std::string tail(100000, 'x');
  testutil::spit("in.txt",
                 "abcd..0012.5Kyiv\r\n"       // fields in their columns
                 "ab\n"                        // short: the rest blank
                 "\n"                          // empty: all blank
                 "efgh--00001XYZ" + tail + "\n"  // long: one record, the tail ignored
                 "ijkl  -0   Omsk");            // no line end
  Result r = flatin({"in.txt"}, "F10");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dump("in.dbf"),
            "FIELDS NAME:C:4:0 CODE:C:3:0 QTY:N:5:1 CITY:C:3:0\n"
            "R abcd|   | 12.0|5Ky\n"  // "0012." of "0012.5", then "5Ky"

            "R ab  |   |     |   \n"
            "R     |   |     |   \n"
            "R efgh|   |  1.0|XYZ\n"
            "R ijkl|   |     |Oms\n");
  EXPECT_FALSE(exists("opsdbf.opf"));
}

// The rule for a numeric column in its two stages, written with
// the library's text routines: normalise (NUMNORM), trim, then fit to the
// width and decimals; the table keeps its first W characters.
std::string fitted_by_rule(std::string t, int w, int d) {
  t = t.substr(0, t.find('\0'));
  std::vector<char> b(t.begin(), t.end());
  b.push_back('\0');
  NUMNORM(b.data());
  ALLTRIM(b.data());
  std::string v = b.data();
  std::size_t li = v.find('.');
  if (li == std::string::npos) li = v.size();
  bool digit = false;
  for (std::size_t i = 0; i < v.size(); i++)
    digit |= v[i] >= '1' && v[i] <= '9' && (i < li || i <= li + static_cast<std::size_t>(d));
  if (ISZERO(v.c_str()) || !digit) return std::string(static_cast<std::size_t>(w), ' ');
  std::string fit = v.substr(0, li);
  if (d > 0) {
    std::string frac = li < v.size() ? v.substr(li + 1) : "";
    frac.resize(static_cast<std::size_t>(d), '0');
    fit += "." + frac;
  }
  if (static_cast<int>(fit.size()) < w) fit.insert(0, static_cast<std::size_t>(w) - fit.size(), ' ');
  return fit.substr(0, static_cast<std::size_t>(w));
}

// Numeric columns of every kind of number (as exports write them,
// zero-filled and signed; blanks, signs and points where a number may
// have them; too long; a NUL) into fields of many widths and decimals
// store what the rule gives.
TEST(Flatin, NumbersFitAsTheRuleSays) {
  testutil::TempDir dir;
  struct Shape {
    int w, d;
  };
  std::vector<Shape> shapes;
  for (int w : {1, 3, 7, 8, 10, 12, 16, 17, 20})
    for (int d : {0, 1, 2, 5})
      if (d == 0 || d + 1 < w) shapes.push_back({w, d});
  std::string rows, fields = "FIELDS";
  for (std::size_t i = 0; i < shapes.size(); i++) {
    std::string name = "N" + std::to_string(i);
    rows += name + "|N|" + std::to_string(shapes[i].w) + "|" + std::to_string(shapes[i].d) + "\n";
  }
  make_description("opsdbf.dbf", rows);
  const char* odd[] = {"", " 0 ", "00-3.50", "0000.0000", "-0.001", "  12  ", "+5", "-.5", "7.",
                       "000000000000000000001", "99999999999999999999.99"};
  std::string text, want;
  unsigned long long x = 88172645463325252ull;
  for (int line = 0; line < 400; line++) {
    std::string l, rec = "R ";
    for (std::size_t i = 0; i < shapes.size(); i++) {
      x ^= x << 13, x ^= x >> 7, x ^= x << 17;
      const Shape& s = shapes[i];
      std::string col;
      if (line % 5 == 4) {
        col = odd[(x >> 8) % (sizeof odd / sizeof *odd)];
      } else {
        double v = static_cast<double>(static_cast<long long>(x >> 20) % 2000000 - 1000000) /
                   (line % 3 == 0 ? 1000.0 : 7.0);
        if (s.w < 8 && v < 0) v = -v;  // a sign alone is no number: no field too narrow for one
        if (line % 7 == 0) v = 0;
        char buf[64];
        switch ((x >> 4) % 4) {
          case 0: std::snprintf(buf, sizeof buf, "%0*.*f", s.w, s.d, v); break;
          case 1: std::snprintf(buf, sizeof buf, "%*.*f", s.w, s.d, v); break;
          case 2: std::snprintf(buf, sizeof buf, "%-*.*f", s.w, s.d, v); break;
          default: std::snprintf(buf, sizeof buf, "%+0*.*f", s.w, s.d, v); break;
        }
        col = buf;
        // Zero-filled as an export writes a signed number: zeros, then the sign.
        if ((x >> 30) % 3 == 0 && col.find('-') != std::string::npos) {
          col.erase(col.find('-'), 1);
          std::size_t digits = col.find_first_not_of('0');
          col.insert(digits == std::string::npos ? 0 : digits, "-");
          col = col.substr(col.size() > static_cast<std::size_t>(s.w) ? col.size() - s.w : 0);
        }
      }
      if (line == 3 && i % 4 == 0) col = std::string("12") + '\0' + "34";
      if (s.w < 8 && col.size() > static_cast<std::size_t>(s.w)) col = "1";  // not cut to a sign or point alone
      col.resize(static_cast<std::size_t>(s.w), ' ');
      l += col;
      rec += (i ? "|" : "") + fitted_by_rule(col, s.w, s.d);
    }
    text += l + (line % 2 ? "\r\n" : "\n");
    want += rec + "\n";
  }
  testutil::spit("n.txt", text);
  Result r = flatin({"n.txt"}, "F10");
  ASSERT_EQ(r.status, 0) << r.err;
  std::string got = records("n.dbf");
  EXPECT_EQ(got, want);
}

// Lines at the limit of what is read (the described width and 31 more),
// one past it, and far past it across the text's buffer: the rest of a
// longer line is dropped, the next line is a line of its own.
TEST(Flatin, LinesAtAndOverTheLimit) {
  testutil::TempDir dir;
  make_description("opsdbf.dbf", "A|C|4|0\n");  // width 4: lines of 35 read
  std::string at(35, 'a'), over(36, 'b'), far(600000, 'c');
  testutil::spit("l.txt", at + "\r\n" + over + "\n" + far + "\r\nnext\n" + far + "\r");
  Result r = flatin({"l.txt"}, "F10");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(records("l.dbf"), "R aaaa\nR bbbb\nR cccc\nR next\nR cccc\n");
}

// A table replaced only when the load is complete: a failed one leaves the
// old table and no temporary file.
TEST(Flatin, NewTableReplacesTheOldOnlyWhenComplete) {
  testutil::TempDir dir;
  testutil::spit("d.txt", "abc\n");
  testutil::spit("d.dbf", "old table");
  make_description("opsdbf.dbf", "NAME|X|3|0\n");  // a type the table engine refuses
  Result r = flatin({"d.txt"}, "F10");
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.err.find("Dbf_creat"), std::string::npos) << r.err;
  EXPECT_EQ(testutil::slurp("d.dbf"), "old table");
  EXPECT_EQ(listing(), (std::vector<std::string>{"d.dbf", "d.txt", "opsdbf.dbf", "opsdbf.opf"}));

  make_description("opsdbf.dbf", "NAME|C|3|0\n");
  ASSERT_EQ(flatin({"d.txt"}, "F10").status, 0);
  EXPECT_EQ(records("d.dbf"), "R abc\n");
  EXPECT_EQ(listing(), (std::vector<std::string>{"d.dbf", "d.txt", "opsdbf.dbf"}));
}

// Rows that would split the field-description string or damage the table
// are refused, naming the row, before any table is made.
TEST(Flatin, UnsoundDescriptionsAreRefused) {
  struct Case {
    const char* rows;
    std::string says;
  } cases[] = {
      {"A|C|2|0\n|C|-1|0\n", u8s(u8"строка 2 ")},          // negative filler
      {"A|C|2|0\n|C|0|1\nB|C|1|0\n", u8s(u8"строка 2 ")},  // no name, no width, but decimals
      {"A,B|C|2|0\n", u8s(u8"строка 1 ")},
      {"A;B|C|2|0\n", u8s(u8"строка 1 ")},
      {"A|C|2|0\nA B|C|2|0\n", u8s(u8"строка 2 ")},
      {"A|C|0|0\n", u8s(u8"строка 1 ")},
      {"&|C|2|0\n", u8s(u8"строка 1 ")},
      {"A|N|256|0\n", u8s(u8"строка 1 ")},
      {"A|C|9999|0\nB|C|9999|0\nC|C|9999|0\nD|C|9999|0\nE|C|9999|0\nF|C|9999|0\nG|C|9999|0\n",
       u8s(u8"строка 7 ")},
      // two fields of one name, whatever the case and the "&"
      {"A|C|2|0\nB|C|1|0\na|N|3|0\n", u8s(u8"строки 1 и 3 описания: два поля с именем a")},
      {"&B|C|2|0\nB|C|1|0\n", u8s(u8"строки 1 и 2 ")},
      // decimals a number of that width cannot hold
      {"Q|N|3|3\n", u8s(u8"строка 1 описания: в числовом поле ширины 3 не может быть 3 знаков")},
      {"A|C|1|0\nQ|N|5|-1\n", u8s(u8"строка 2 ")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    testutil::TempDir dir;
    testutil::spit("d.txt", "abc\n");
    make_description("opsdbf.dbf", c.rows);
    Result r = flatin({"d.txt"}, "F10");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(listing(), (std::vector<std::string>{"d.txt", "opsdbf.dbf", "opsdbf.opf"}));
  }
}

// A wholly empty row (the type may hold a preset) is deleted from the list
// when it is accepted, and the rest is loaded; a list with nothing to load
// says so.
TEST(Flatin, EmptyRowsGoAndAnEmptyListSaysSo) {
  testutil::TempDir dir;
  testutil::spit("d.txt", "abc\n");
  make_description("opsdbf.dbf", "A|C|2|0\n|N|0|0\nB|C|1|0\n| |  |  \n");
  Result r = flatin({"d.txt"}, "F10");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dump("d.dbf"), "FIELDS A:C:2:0 B:C:1:0\nR ab|c\n");
  EXPECT_EQ(dump("opsdbf.dbf"), "FIELDS FNAME:C:10:0 FTYP:C:1:0 FLEN:N:4:0 FPTR:N:2:0\n"
                                "R A         |C|   2| 0\nR B         |C|   1| 0\n");
  struct Case {
    const char* rows;
    std::string says;
  } cases[] = {
      {"|N|0|0\n", u8s(u8"описание opsdbf.dbf пусто: загружать нечего")},
      {"|C|5|0\n", u8s(u8"нет ни одного поля: загружать нечего")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    make_description("opsdbf.dbf", c.rows);
    std::filesystem::remove("d.dbf");
    r = flatin({"d.txt"}, "F10");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_FALSE(exists("d.dbf"));
  }
}

// A text file whose table would be itself, or the description table, is
// refused with nothing touched.
TEST(Flatin, TableThatWouldOverwriteItsSourceIsRefused) {
  for (std::string name : {"DATA.DBF", "data.dbf", "opsdbf.txt", "OPSDBF"}) {
    SCOPED_TRACE(name);
    testutil::TempDir dir;
    testutil::spit(name, "abc\n");
    Result r = flatin({name}, "F10");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.err.empty());
    EXPECT_EQ(listing(), std::vector<std::string>{name});
    EXPECT_EQ(testutil::slurp(name), "abc\n");
  }
}

// The description table is created empty; an empty one ends the run
// without a table. The default form file, byte for byte.
TEST(Flatin, OwnFilesOnAFirstRun) {
  testutil::TempDir dir;
  testutil::spit("plain", "abc\n");
  Result r = flatin({"plain"}, "F10");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, u8s(u8"flatin: описание opsdbf.dbf пусто: загружать нечего\n"));
  EXPECT_EQ(dump("opsdbf.dbf"), "FIELDS FNAME:C:10:0 FTYP:C:1:0 FLEN:N:4:0 FPTR:N:2:0\n");
  EXPECT_FALSE(exists("plain.dbf"));
  std::string want = cp866(u8s(
      u8"FN:FNAME,FTYP,FLEN,FPTR\r\nFT:C,C,N,N\r\nFL:10,1,4,2\r\nFD:10,1,4,2\r\nFP:0,0,0,0\r\n"
      u8"FS:5,5,5,5\r\nFC:0,11,14,22\r\nFO:,ktyp\u040e,,,\r\nFF:,wtyp\u040e,,,\r\nF0:00110\r\n"
      u8"BMB;18;1;5;;79;\r\nBKR:F10:dokey;F4:insrec;\r\nTF:%Z;Ж/Ч+\r\n"
      u8"TF:%S;2;2;Описание загружаемого файла\r\nTF:%Z;З/Ч\r\n"
      u8"TF:%S;4;1;Имя поля Тип Длина Дес.знаков\r\n"
      u8"TF:%H;24;1; OF-вставить ; CR-новая запись ; DR-удалить ; AC-выполнить ; ES-выход ;"));
  EXPECT_EQ(testutil::slurp("opsdbf.opf"), want);
  // A name without "." gets ".dbf"; a leading "." belongs to the name.
  make_description("opsdbf.dbf", "NAME|C|3|0\n");
  ASSERT_EQ(flatin({"plain"}, "F10").status, 0);
  EXPECT_EQ(records("plain.dbf"), "R abc\n");
  testutil::spit(".list.txt", "def\n");
  ASSERT_EQ(flatin({".list.txt"}, "F10").status, 0);
  EXPECT_EQ(records(".list.dbf"), "R def\n");
}

// The new table carries the code page mark (byte 29, 0x26 for CP866);
// a character field wider than 255, which some readers misalign, is told
// of, and the load goes on.
TEST(Flatin, TablesOtherToolsReadWithoutBeingTold) {
  testutil::TempDir dir;
  for (const char* rows : {"A|C|3|0\n", "A|C|3|0\nNOTE|C|300|0\nB|C|1|0\n"}) {
    SCOPED_TRACE(rows);
    make_description("opsdbf.dbf", rows);
    testutil::spit("w.txt", cp866(u8s(u8"абв")) + "\r\n");
    Result r = flatin({"w.txt"}, "F10");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(static_cast<unsigned char>(testutil::slurp("w.dbf")[29]), 0x26u);
    bool wide = std::string(rows).find("300") != std::string::npos;
    EXPECT_EQ(r.err, wide ? u8s(u8"flatin: поле NOTE шире 255 знаков: не все программы его прочтут\n") : "");
    EXPECT_EQ(testutil::run(std::string(testutil::python()) +
                            " -c 'import dbfread; print(next(iter(dbfread.DBF(\"w.dbf\")))[\"A\"])'"),
              u8s(u8"абв\n"));
  }
}

// A numeric column that holds no number once normalised stops the load
// before the new table replaces anything: status 4, and the message names
// the line, the field and the text. Blanks and zeros stay blank.
TEST(Flatin, NumericColumnsMustHoldNumbers) {
  struct Case {
    const char* text;
    bool number;
  } cases[] = {
      {"12abc", false}, {"1,5", false},  {"--5", false},   {"5-", false},    {"1e3", false},
      {"x1", false},    {"12 34", false}, {"abc", false},  {"-", false},     {".", false},
      {"+", false},     {"1.2.3", false}, {"12", true},    {" -12.5", true}, {"000-3.5", true},
      {"  +3  ", true}, {"-0", true},     {"0.00", true},  {"", true},       {"12.", true},
      {"-.5", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    testutil::TempDir dir;
    make_description("opsdbf.dbf", "A|C|2|0\nQTY|N|8|2\n");
    std::string line = std::string("ok") + c.text + std::string(8 - std::strlen(c.text), ' ');
    testutil::spit("d.txt", "ok00001.5\r\n" + line + "\r\n");
    testutil::spit("d.dbf", "old table");
    Result r = flatin({"d.txt"}, "F10");
    if (c.number) {
      EXPECT_EQ(r.status, 0) << r.err;
      continue;
    }
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.err.find(u8s(u8"Строка 2 файла d.txt, поле QTY: не число \"") + line.substr(2) + "\""),
              std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(u8s(u8"запятая")) != std::string::npos, std::string(c.text) == "1,5") << r.err;
    EXPECT_EQ(testutil::slurp("d.dbf"), "old table");
    EXPECT_EQ(listing(), (std::vector<std::string>{"d.dbf", "d.txt", "opsdbf.dbf", "opsdbf.opf"}));
  }
}
