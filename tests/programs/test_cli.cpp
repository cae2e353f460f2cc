// The command lines of both programs: usage, help, version, a missing
// file, bad key scripts, and the statuses a script sees.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "progtest.h"
#include "testutil.h"

using namespace progtest;
namespace fs = std::filesystem;

namespace {

const std::string kOutUsage = u8s(
    u8"\nflatout: Выгрузка .DBF в линейный файл\nUsage: flatout <имя_DBF> [<индексное_выражение>] [<фильтр>]");
const std::string kInUsage = u8s(u8"\nflatin: Загрузка из линейного файла в .DBF\nUsage: flatin <имя_файла>");

}  // namespace

TEST(Programs, CommandLines) {
  struct Case {
    bool in;  // flatin, else flatout
    std::vector<std::string> args;
    int status;
    std::string out;      // exactly
    std::string err;      // exactly
    std::string present = "";  // a file there beforehand
  } cases[] = {
      {false, {}, 1, kOutUsage, ""},
      {true, {}, 1, kInUsage, ""},
      {false, {"-h"}, 0, kOutUsage + "\n", ""},
      {true, {"--help"}, 0, kInUsage + "\n", ""},
      {false, {"--version"}, 0, "flatout 1.0\n", ""},
      {true, {"--version"}, 0, "flatin 1.0\n", ""},
      {false, {"none.dbf"}, 1, u8s(u8"\nflatout: нет файла none.dbf !"), ""},
      {true, {u8s(u8"нет.txt")}, 1, u8s(u8"\nflatin: нет файла нет.txt !"), ""},
      // The argument names the file as it is on disk, extension and all.
      {false, {"CLIENTS"}, 1, u8s(u8"\nflatout: нет файла CLIENTS !"), "", "CLIENTS.DBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.in ? "flatin" : "flatout") + (c.args.empty() ? std::string() : " " + c.args[0]));
    testutil::TempDir dir;
    if (!c.present.empty()) fs::copy_file(testutil::fixture("clients.dbf"), c.present);
    Result r = c.in ? flatin(c.args) : flatout(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(listing(), c.present.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.present});
  }
}

// A bad key script is refused before anything is done, naming the token
// and its line.
TEST(Programs, BadKeyScriptsAreRefusedFirst) {
  struct Case {
    std::string script, says;
  } cases[] = {
      {"F10\n  NOSUCHKEY\n", "NOSUCHKEY"},
      {"# a comment\nENTER \"open", "line 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    testutil::TempDir dir;
    fs::copy_file(testutil::fixture("clients.dbf"), "c.dbf");
    for (bool in : {false, true}) {
      Result r = in ? flatin({"c.dbf"}, c.script) : flatout({"c.dbf"}, c.script);
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.out, "");
      EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(c.script.find("NOSUCH") != std::string::npos ? "line 2" : "\""), std::string::npos)
          << r.err;
      EXPECT_EQ(listing(), std::vector<std::string>{"c.dbf"});
    }
  }
}

// The keys of a script drive the run; what is left over does no harm; an
// empty script gets Esc for the closing message. The locale of the C
// library counts as UTF-8 for names.
TEST(Programs, ScriptedRunsExport) {
  struct Case {
    std::string script, prefix;
    int status;  // 1: the form was left without accepting
  } cases[] = {
      {"F10 ENTER", "", 0},
      {"", "", 1},
      {"\"any text\" F10", "LANG=C LC_ALL=C", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    testutil::TempDir dir;
    std::string name = u8s(u8"тест.dbf");
    fs::copy_file(testutil::fixture("clients.dbf"), name);
    Result r = run(c.prefix + " " + FLAT_FLATOUT, {name}, c.script);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(testutil::slurp(u8s(u8"тест.txt")).size(), c.status ? 0u : 48u * 56u);
  }
}

// A form file that gives no form (empty, or without fields): a scripted
// run cannot see the form's own message, so it is told on standard error
// which file to check or remove.
TEST(Programs, UnreadableFormFileIsNamed) {
  struct Case {
    bool in;
    const char* form;
    std::string text;
  } cases[] = {
      {false, "flatout.opf", ""},
      {false, "flatout.opf", "garbage\r\n"},
      {true, "opsdbf.opf", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.form) + " " + c.text);
    testutil::TempDir dir;
    fs::copy_file(testutil::fixture("clients.dbf"), "c.dbf");
    testutil::spit("c.txt", "abc\r\n");
    testutil::spit(c.form, c.text);
    Result r = c.in ? flatin({"c.txt"}, "F10 ENTER") : flatout({"c.dbf"}, "F10 ENTER");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(std::string(c.form)), std::string::npos) << r.err;
    EXPECT_EQ(testutil::slurp(c.form), c.text);
  }
}
