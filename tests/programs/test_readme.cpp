// The commands the README shows, run as they stand there (the build
// folder of these tests in place of build/).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "progtest.h"
#include "testutil.h"

using namespace progtest;
namespace fs = std::filesystem;

namespace {

std::string readme() { return testutil::slurp(std::string(FLAT_SOURCE_DIR) + "/README.md"); }

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
  return s;
}

}  // namespace

TEST(Readme, CommandsWork) {
  const std::string bin = FLAT_BINARY_DIR;
  struct Case {
    std::string shown;  // as the README shows it
    std::string setup;  // run before it, in the test's directory
    std::string check;  // a shell test after it
  } cases[] = {
      {"make demo", "", "grep -q 'first lines' out && test -s demo/sample.txt"},
      {"echo 'F10 ENTER' | flatout clients.dbf CITY+NAME", "cp " + testutil::fixture("clients.dbf") + " .",
       "test $(wc -l <clients.txt) -eq 48 && test -s clients.ntx"},
      {"echo 'F10 ENTER' | flatin clients.txt", "printf 'Ivanov   Moscow\\n' >clients.txt",
       "test -s clients.dbf"},
      {"printf '%s' '\"NAME\" ENTER \"C\" ENTER \"9\" DOWN \"CITY\" ENTER \"C\" ENTER \"6\" F10 ENTER' | flatin people.txt",
       "printf 'Ivanov   Moscow\\r\\nPetrov   Minsk\\r\\n' >people.txt",
       "test \"$(" + std::string(testutil::python()) + " -c 'import dbfread; print([tuple(r.values()) for r in dbfread.DBF(\"people.dbf\")])')\" = \"[('Ivanov', 'Moscow'), ('Petrov', 'Minsk')]\""},
      {"./build/tests/test_support --gtest_filter='Dstr.*'", "", "grep -q 'PASSED' out"},
      {"./build/tests/test_support --gtest_filter='DstrEditions.*' --edition=flatin", "",
       "grep -q 'PASSED.*1 test' out"},
      {"ctest --test-dir build -R 'flatin\\.'", "", "grep -q 'Total Tests: [1-9]' out"},
      {"make install", "", "test -x inst/bin/flatout -a -x inst/bin/flatin -a -s inst/share/man/man1/flatin.1"},
  };
  std::string text = readme();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_NE(text.find("    " + c.shown), std::string::npos);
    testutil::TempDir dir;
    if (c.shown.find("flatin") == 0 || c.shown.find("flatin clients") != std::string::npos)
      make_description("opsdbf.dbf", "NAME|C|9|0\nCITY|C|6|0\n");
    std::string cmd = c.shown;
    if (cmd == "make demo")
      cmd = "FLAT_BUILD=" + bin + " FLAT_DEMO_DIR=" + dir.file("demo") + " " + FLAT_SOURCE_DIR + "/scripts/demo";
    else if (cmd == "make install")
      cmd = "cmake --install " + bin + " --prefix " + dir.file("inst");
    else if (cmd.find(" -R ") != std::string::npos)
      cmd = replace_all(cmd, "-R", "-N -R");  // listed, not run inside this run
    cmd = replace_all(cmd, "./build/", bin + "/");
    cmd = replace_all(cmd, "--test-dir build", "--test-dir " + bin);
    int st = -1;
    testutil::run("PATH=" + bin + ":$PATH; " + (c.setup.empty() ? "true" : c.setup) + "; (" + cmd + ") >out 2>&1 </dev/null; " + c.check +
                      " || { cat out; exit 1; }",
                  &st);
    EXPECT_EQ(st, 0) << testutil::slurp("out");
  }
}
