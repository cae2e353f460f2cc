// Tables written by python3-dbf go out through flatout and come back
// through flatin: read by python3-dbfread, the new table holds the
// source's live records, numbers normalised (zero and blank alike blank).
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "progtest.h"
#include "testutil.h"

using namespace progtest;

namespace {

// A number field as the load stores it: zero becomes blanks, and the
// integer part loses its leading zeros ("-0.5" is "-.5").
std::string normal(const std::string& v) {
  if (v.find_first_of("123456789") == std::string::npos) return std::string(v.size(), ' ');
  std::string t = v.substr(v.find_first_not_of(' '));
  std::string sign = t[0] == '-' ? "-" : "";
  t = t.substr(sign.size() + std::min(t.find_first_not_of('0', sign.size()) - sign.size(), t.size()));
  t = sign + t;
  return std::string(v.size() - t.size(), ' ') + t;
}

// The records of a dump with the N fields normalised.
std::string live_records(const std::string& dump) {
  std::istringstream in(dump);
  std::string line, out;
  std::getline(in, line);
  std::vector<bool> numeric;
  std::istringstream fields(line.substr(7));
  for (std::string f; fields >> f;) numeric.push_back(f.find(":N:") != std::string::npos);
  while (std::getline(in, line)) {
    if (line.rfind("R ", 0) != 0) continue;
    std::string rest = line.substr(2), rec = "R ";
    for (std::size_t i = 0, at = 0; i < numeric.size(); i++) {
      std::size_t bar = rest.find('|', at);
      std::string v = rest.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
      rec += (i ? "|" : "") + (numeric[i] ? normal(v) : v);
      at = bar == std::string::npos ? rest.size() : bar + 1;
    }
    out += rec + "\n";
  }
  return out;
}

}  // namespace

TEST(RoundTrip, PythonTablesOutAndBackIn) {
  struct Case {
    const char* fields;
    std::string records;
    const char* inrows;  // opsdbf.dbf: the matching field list (L comes back as C)
  } cases[] = {
      {"NAME C(12); QTY N(8,2); N0 N(5,0); BORN D; OK L",
       u8s(u8"Иванов|-3.5|12|19630715|T\n*Стёртый|1|1|20000101|F\nПётр Ю.|0|0||F\n"
           u8"Smith|12345.67|-7|19991231|T\n|||\n"),
       "NAME|C|12|0\nQTY|N|8|2\nN0|N|5|0\nBORN|D|8|0\nOK|C|1|0\n"},
      {"A C(1); B N(4,1)", "x|-.5\n*y|9\nz|99.9\n", "A|C|1|0\nB|N|4|1\n"},
      // a Ctrl-Z in a field is data: the records after it come back too
      {"A C(3); B N(4,1)", "a\x1A" "b|1\n\x1A|2\nccc|3\n", "A|C|3|0\nB|N|4|1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    testutil::TempDir dir;
    make_table("src.dbf", c.fields, c.records);
    ASSERT_EQ(flatout({"src.dbf"}, "F10").status, 0);
    std::rename("src.txt", "back.txt");
    make_description("opsdbf.dbf", c.inrows);
    Result r = flatin({"back.txt"}, "F10");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string want = live_records(dump("src.dbf"));
    std::string got = live_records(dump("back.dbf"));
    EXPECT_EQ(got, want);
    EXPECT_NE(want, "");
  }
}
