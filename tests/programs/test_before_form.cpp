// What the command line asks for is checked before the form opens: the key
// expression and the filter against the table's fields, the text file to
// load, and the place of the file to write. A fault ends the run with its
// message and code before anything is made.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "progtest.h"
#include "testutil.h"

using namespace progtest;
namespace fs = std::filesystem;

TEST(BeforeForm, KeyAndFilterNameFieldsOfTheTable) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string says;
  } cases[] = {
      {{"c.dbf", "NOSUCH"}, 5, u8s(u8"Getfld - Нет поля с указанным именем : NOSUCH")},
      {{"c.dbf", "NAME+@xCITY"}, 5, "@xCITY"},
      {{"c.dbf", "NAME+NAME+NAME+NAME+NAME+NAME+NAME+NAME+NAME+NAME+NAME+NAME+NAME+NAME+NAME+NAME+NAME"}, 4,
       u8s(u8"Длина ключа больше 330 байт")},
      {{"c.dbf", "0", "NOSUCH=1"}, 5, u8s(u8"Dbffilter - Нет поля с указанным именем : NOSUCH")},
      {{"c.dbf", "", "SUMMA>1|recno<3&CITY{a&TOWN!=x"}, 5, u8s(u8"именем : TOWN.")},
      {{"c.dbf", "NAME", "NAME"}, 4, u8s(u8"Dbffilter - Нет знака сравнения в условии : NAME")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    testutil::TempDir dir;
    fs::copy_file(testutil::fixture("clients.dbf"), "c.dbf");
    Result r = flatout(c.args, "F10 ENTER");
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(listing(), std::vector<std::string>{"c.dbf"});
  }
  // Names of the table in any case, RECNO, and the application's filter pass.
  for (std::string filter : {"recno<3|city{a&summa>=1", "*mine"}) {
    SCOPED_TRACE(filter);
    testutil::TempDir dir;
    fs::copy_file(testutil::fixture("clients.dbf"), "c.dbf");
    EXPECT_EQ(flatout({"c.dbf", "city+name", filter}, "F10 ENTER").status, 0);
  }
}

// The text to load must be readable and the new file's directory
// writable; the runs go under another user, for whom the modes hold.
TEST(BeforeForm, FilesThatCannotBeReadOrMade) {
  std::string as = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
  if (!as.empty() && std::system("setpriv --help >/dev/null 2>&1") != 0) GTEST_SKIP() << "no setpriv";
  struct Case {
    bool in;
    const char* arg;
    std::string says;
  } cases[] = {
      {true, "secret.txt", u8s(u8"flatin - Ошибка открытия файла secret.txt")},
      {true, "ro/d.txt", u8s(u8"flatin - Ошибка создания файла ro/d.dbf")},
      {false, "ro/c.dbf", u8s(u8"flatout - Ошибка создания файла ro/c.txt")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    testutil::TempDir dir;
    fs::permissions(".", fs::perms::all);
    fs::create_directory("ro");
    fs::copy_file(testutil::fixture("clients.dbf"), "ro/c.dbf");
    testutil::spit("ro/d.txt", "abc\n");
    testutil::spit("secret.txt", "abc\n");
    fs::permissions("secret.txt", fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions("ro", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    make_description("opsdbf.dbf", "NAME|C|3|0\n");
    Result r = c.in ? flatin({c.arg}, "F10 ENTER", as) : flatout({c.arg}, "F10 ENTER", as);
    EXPECT_EQ(r.status, 13) << r.err;  // EACCES
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(listing(), (std::vector<std::string>{"opsdbf.dbf", "ro", "secret.txt"}));
  }
}
