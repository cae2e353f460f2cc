// -e/--encoding: the text file in another character set, converted line by
// line on its way out of and into CP866.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "progtest.h"
#include "testutil.h"

using namespace progtest;
namespace fs = std::filesystem;

namespace {

void table() {
  make_table("t.dbf", "NAME C(6); CITY C(8); QTY N(8,2)",
             u8s(u8"Бета|Москва|-3.5\n*Гамма|Киев|1\nЁжик|Омск|12.25\nalpha|Тверь|\n"));
}

std::string iconv(const std::string& from, const std::string& to, const std::string& text) {
  testutil::spit("conv.in", text);
  return testutil::run("iconv -f " + from + " -t " + to + " conv.in");
}

}  // namespace

// A round trip through UTF-8 (or KOI8-R) equals one through CP866: the text
// is the CP866 text converted, widths count characters, and the table
// loaded back holds the same records.
TEST(Encoding, RoundTripsEqualThoseThroughCp866) {
  struct Case {
    std::vector<std::string> option;
    std::string set;
  } cases[] = {
      {{"-e", "UTF-8"}, "UTF-8"},
      {{"--encoding", "utf8"}, "UTF-8"},
      {{"--encoding=KOI8-R"}, "KOI8-R"},
  };
  testutil::TempDir dir;
  table();
  ASSERT_EQ(flatout({"t.dbf"}, "F10").status, 0);
  const std::string cp866_text = testutil::slurp("t.txt");
  fs::rename("t.txt", "back.txt");
  make_description("opsdbf.dbf", "NAME|C|6|0\nCITY|C|8|0\nQTY|N|8|2\n");
  ASSERT_EQ(flatin({"back.txt"}, "F10").status, 0);
  const std::string cp866_back = dump("back.dbf");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option.back());
    std::vector<std::string> args = c.option;
    args.push_back("t.dbf");
    Result r = flatout(args, "F10");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testutil::slurp("t.txt"), iconv("CP866", c.set, cp866_text));
    fs::rename("t.txt", "back.txt");
    make_description("opsdbf.dbf", "NAME|C|6|0\nCITY|C|8|0\nQTY|N|8|2\n");
    args = c.option;
    args.push_back("back.txt");
    r = flatin(args, "F10");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dump("back.dbf"), cp866_back);
  }
}

// What cannot be converted stops the run before the output replaces
// anything, naming the record or the line; an unknown set, or one whose
// ASCII is not ASCII's, is refused at the start; "--" ends the options.
TEST(Encoding, WhatCannotBeConvertedIsRefused) {
  testutil::TempDir dir;
  table();
  testutil::spit("t.txt", "old");
  Result r = flatout({"-e", "ISO-8859-1", "t.dbf"}, "F10");
  EXPECT_EQ(r.status, 84);  // EILSEQ
  EXPECT_NE(r.err.find(u8s(u8"flatout - Запись 1: знака \"Б\" нет в кодировке ISO-8859-1")), std::string::npos)
      << r.err;
  EXPECT_EQ(testutil::slurp("t.txt"), "old");

  make_description("opsdbf.dbf", "NAME|C|6|0\n");
  testutil::spit("u.txt", u8s(u8"Бета\nЁжик €\n"));
  r = flatin({"-e", "UTF-8", "u.txt"}, "F10");
  EXPECT_EQ(r.status, 84);
  EXPECT_NE(r.err.find(u8s(u8"flatin - Строка 2 файла u.txt: знака нет в CP866 (байты e2 82 ac)")),
            std::string::npos) << r.err;
  testutil::spit("u.txt", "ok\nok\nbad\xff\n");
  r = flatin({"-e", "UTF-8", "u.txt"}, "F10");
  EXPECT_EQ(r.status, 84);
  EXPECT_NE(r.err.find(u8s(u8"Строка 3 файла u.txt: это не UTF-8 (байты ff)")), std::string::npos) << r.err;
  EXPECT_FALSE(exists("u.dbf"));

  struct Refused {
    std::vector<std::string> args;
    std::string says;
  } refused[] = {
      {{"-e", "NOSUCH-SET", "t.dbf"}, u8s(u8"flatout: неизвестная кодировка NOSUCH-SET\n")},
      {{"-e", "UTF-16", "t.dbf"}, u8s(u8"flatout: кодировка UTF-16 не годится")},
      {{"-e"}, u8s(u8"flatout: после -e нужно имя кодировки\n")},
      {{"-x", "t.dbf"}, u8s(u8"flatout: неизвестный ключ -x")},
  };
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    fs::remove("flatout.dbf");
    r = flatout(c.args, "F10");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind(c.says, 0), 0u) << r.err;
    EXPECT_FALSE(exists("flatout.dbf"));
  }

  testutil::spit("-e", "abc\n");
  make_description("opsdbf.dbf", "NAME|C|3|0\n");
  r = flatin({"--", "-e"}, "F10");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dump("-e.dbf"), "FIELDS NAME:C:3:0\nR abc\n");
}
