// The command lines of both programs: usage, help, version, a missing
// file, bad key scripts, and the statuses a script sees.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "progtest.h"
#include "testutil.h"

using namespace progtest;
namespace fs = std::filesystem;

namespace {

// Every text ends with a line end, so that the shell's prompt starts a line.
const std::string kOutUsage = u8s(
    u8"\nflatout: Выгрузка .DBF в линейный файл\nUsage: flatout <имя_DBF> [<индексное_выражение>] [<фильтр>]\n");
const std::string kInUsage = u8s(u8"\nflatin: Загрузка из линейного файла в .DBF\nUsage: flatin <имя_файла>\n");
// -h adds the options.
const std::string kOptions = u8s(
    u8"\n  -e, --encoding <кодировка>  текст в этой кодировке (любой, что знает iconv), а не в CP866"
    u8"\n  --                          конец ключей: дальше только имена\n");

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
      {false, {"-h"}, 0, kOutUsage.substr(0, kOutUsage.size() - 1) + kOptions, ""},
      {true, {"--help"}, 0, kInUsage.substr(0, kInUsage.size() - 1) + kOptions, ""},
      {false, {"--version"}, 0, "flatout 1.0\n", ""},
      {true, {"--version"}, 0, "flatin 1.0\n", ""},
      {false, {"none.dbf"}, 1, u8s(u8"\nflatout: нет файла none.dbf !\n"), ""},
      {true, {u8s(u8"нет.txt")}, 1, u8s(u8"\nflatin: нет файла нет.txt !\n"), ""},
      // The argument names the file as it is on disk, extension and all.
      {false, {"CLIENTS"}, 1, u8s(u8"\nflatout: нет файла CLIENTS !\n"), "", "CLIENTS.DBF"},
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

// Messages about a file name it; a run that ran out of keys says so
// under the program's name; once the output has replaced the old file,
// the run ends with status 0 whatever the script does after it (here the
// calculator takes the closing Esc at the closing message).
TEST(Programs, MessagesNameTheFileAndTheEndOfAScript) {
  {
    testutil::TempDir dir;
    testutil::spit("bad.dbf", "not a table");
    Result r = flatout({"bad.dbf"}, "F10");
    EXPECT_EQ(r.status, 22);  // EINVAL
    EXPECT_NE(r.err.find(u8s(u8"Dbfuse - Ошибка в заголовке... bad.dbf.")), std::string::npos) << r.err;
  }
  {
    testutil::TempDir dir;
    fs::copy_file(testutil::fixture("clients.dbf"), "c.dbf");
    Result r = flatout({"c.dbf"}, "ENTER \"x\"");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err.rfind("flatout: key script ran out", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("flatout: the program still waited after the closing Esc; the last screen:\n"),
              std::string::npos) << r.err;
  }
  for (bool in : {false, true}) {
    SCOPED_TRACE(in ? "flatin" : "flatout");
    testutil::TempDir dir;
    fs::copy_file(testutil::fixture("clients.dbf"), "c.dbf");
    testutil::spit("x.txt", "abc\r\n");
    make_description("opsdbf.dbf", "NAME|C|3|0\n");
    Result r = in ? flatin({"x.txt"}, "F10 CTRL+K") : flatout({"c.dbf"}, "F10 CTRL+K");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(exists(in ? "x.dbf" : "c.txt"));
  }
}

// A table that cannot be created names itself: here flatin's own list,
// in a directory another user may not write.
TEST(Programs, CreateErrorNamesTheTable) {
  std::string as = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
  if (!as.empty() && std::system("setpriv --help >/dev/null 2>&1") != 0) GTEST_SKIP() << "no setpriv";
  testutil::TempDir dir;
  fs::create_directory("w");
  fs::permissions("w", fs::perms::all);
  testutil::spit("w/d.txt", "abc\n");
  fs::permissions(".", fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  Result r = flatin({"w/d.txt"}, "F10", as);
  EXPECT_EQ(r.status, 13) << r.err;
  EXPECT_NE(r.err.find(u8s(u8"Db_create - Ошибка создания файла ! opsdbf.dbf.")), std::string::npos) << r.err;
}
