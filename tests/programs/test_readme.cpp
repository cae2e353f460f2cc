// The commands the README shows, run as they stand there (the build
// folder of these tests in place of build/).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "progtest.h"
#include "testutil.h"

using namespace progtest;
namespace fs = std::filesystem;

namespace {

std::string readme() { return testutil::slurp(std::string(FLAT_SOURCE_DIR) + "/README.md"); }

// A shell test's left side: the number of records python3-dbfread reads.
std::string records(const std::string& table) {
  // Returns only the opening of a test command, up to the closing quote; the caller adds the
  // comparison, as in records("back.dbf") + " -eq 48". The Python code stands in single quotes and
  // the table name in double quotes, so the name may hold neither.
  return "test \"$(" + std::string(testutil::python()) + " -c 'import dbfread; print(len(dbfread.DBF(\"" + table +
         "\")))')\"";
}

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text. Replacing "-R" by "-N -R" would otherwise find
  // the new "-R" again and never end.
  for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
  return s;
}

}  // namespace

// Checks both ways: each README line that runs a program must begin with a case's command, and
// each case's command must stand in the README. Then every case runs in a directory of its own,
// and its check decides the result.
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
      // The load into another name leaves the source table as it was.
      {"cp clients.txt back.txt && echo 'F10 ENTER' | flatin back.txt",
       "cp " + testutil::fixture("clients.dbf") + " . && echo F10 | flatout clients.dbf",
       "cmp -s clients.dbf " + testutil::fixture("clients.dbf") + " && " + records("back.dbf") + " -eq 48"},
      {"echo 'F10 ENTER' | flatout -e UTF-8 clients.dbf", "cp " + testutil::fixture("clients.dbf") + " .",
       "iconv -f UTF-8 -t CP866 clients.txt >c866 && echo F10 | flatout clients.dbf && cmp -s c866 clients.txt"},
      {"cp clients.txt back.txt && echo 'F10 ENTER' | flatin -e UTF-8 back.txt",
       "cp " + testutil::fixture("clients.dbf") + " . && echo F10 | flatout -e UTF-8 clients.dbf",
       records("back.dbf") + " -eq 48 && " + std::string(testutil::python()) +
           " -c 'import dbfread; r = next(iter(dbfread.DBF(\"back.dbf\", encoding=\"cp866\"))); "
           "assert r[\"NAME\"].strip() == \"" + u8s(u8"Иванов 0") + "\", r'"},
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
  // Every line of a code block that runs one of the programs is among the
  // cases (the synopsis aside).
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // A code block line is one indented by at least four spaces; the text "[-e CHARSET]" marks the
    // synopsis, which is no command to run.
    if (line.rfind("    ", 0) != 0 || line.find("[-e CHARSET]") != std::string::npos) continue;
    std::string cmd = line.substr(4);
    bool runs = false;
    // A program counts as run when its name begins the command or follows a pipe or "&&". The
    // space after the name keeps out longer words: "| flatin back.txt" matches, "flatin.txt" does
    // not.
    for (std::string p : {"flatout ", "flatin "})
      runs = runs || cmd.rfind(p, 0) == 0 || cmd.find("| " + p) != std::string::npos ||
             cmd.find("&& " + p) != std::string::npos;
    if (!runs) continue;
    bool covered = false;
    // Only the beginning has to match, so a README line may go on after the command a case shows.
    for (const Case& c : cases) covered = covered || cmd.rfind(c.shown, 0) == 0;
    EXPECT_TRUE(covered) << "not run by this test: " << cmd;
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    // A case whose command has left the README, or is no longer indented there, fails here.
    EXPECT_NE(text.find("    " + c.shown), std::string::npos);
    testutil::TempDir dir;
    // The back.txt loads press only F10 and ENTER and type no fields, so the field list must lie
    // ready in opsdbf.dbf. The people.txt case types its own fields and gets none.
    if (c.shown.find("flatin back.txt") != std::string::npos || c.shown.find("UTF-8 back.txt") != std::string::npos)
      make_description("opsdbf.dbf", "NAME|C|20|0\nCITY|C|15|0\nSUMMA|N|10|2\nBORN|D|8|0\nOK|C|1|0\n");
    std::string cmd = c.shown;
    // The make targets are replaced by commands that write below the test's directory, where the
    // checks look for demo/sample.txt and inst/bin/flatout. The changes go into the copy cmd;
    // c.shown stays as the README has it.
    if (cmd == "make demo")
      cmd = "FLAT_BUILD=" + bin + " FLAT_DEMO_DIR=" + dir.file("demo") + " " + FLAT_SOURCE_DIR + "/scripts/demo";
    else if (cmd == "make install")
      cmd = "cmake --install " + bin + " --prefix " + dir.file("inst");
    else if (cmd.find(" -R ") != std::string::npos)
      cmd = replace_all(cmd, "-R", "-N -R");  // listed, not run inside this run
    // The test no longer runs in the source directory, so paths relative to it must become those
    // of the build folder.
    cmd = replace_all(cmd, "./build/", bin + "/");
    cmd = replace_all(cmd, "--test-dir build", "--test-dir " + bin);
    int st = -1;
    // PATH lets the bare program names find the built ones. An empty setup becomes "true", as two
    // semicolons with nothing between them are a shell syntax error. The command's own status is
    // dropped, and its output goes to the file out, which some checks search. If any part of the
    // check fails, the braces run, and exit 1 is needed there because cat would end with 0.
    testutil::run("PATH=" + bin + ":$PATH; " + (c.setup.empty() ? "true" : c.setup) + "; (" + cmd + ") >out 2>&1 </dev/null; " + c.check +
                      " || { cat out; exit 1; }",
                  &st);
    EXPECT_EQ(st, 0) << testutil::slurp("out");
  }
}

// The examples of the manual pages (the lines between .EX and .EE), run as
// they stand there; every one of them is among the cases.
TEST(ManPages, ExamplesWork) {
  const std::string bin = FLAT_BINARY_DIR;
  const std::string clients = "cp " + testutil::fixture("clients.dbf") + " clients.dbf";
  const std::string moscow = u8s(u8"CITY=Москва");
  struct Case {
    const char* page;
    std::string shown, setup, check;
    const char* list = nullptr;  // opsdbf.dbf kept from an earlier run
  } cases[] = {
      {"flatout.1", "echo 'F10 ENTER' | flatout clients.dbf NAME '" + moscow + "'", clients,
       "test -s clients.txt && " + std::string(testutil::python()) + " " + testutil::tool("flat_expect.py") +
           " clients.dbf flatout.dbf NAME '" + moscow + "' | cmp -s - clients.txt"},
      {"flatout.1", "echo 'F10 ENTER' | flatout -e UTF-8 clients.dbf", clients,
       "iconv -f UTF-8 -t CP866 clients.txt >/dev/null && grep -q " + u8s(u8"Иванов") + " clients.txt"},
      {"flatout.1", "echo 'F10 ENTER' | flatout clients.dbf && iconv -f CP866 -t UTF-8 clients.txt", clients,
       "grep -q " + u8s(u8"Иванов") + " out"},
      {"flatin.1", "printf '%s\\n' '\"NAME\" ENTER \"C\" ENTER \"20\" ENTER ENTER F10 ENTER' | flatin people.txt",
       "printf 'Ivanov\\r\\nPetrov\\r\\n' >people.txt",
       "test \"$(" + std::string(testutil::python()) +
           " -c 'import dbfread; print([r[\"NAME\"] for r in dbfread.DBF(\"people.dbf\")])')\" = \"['Ivanov', 'Petrov']\""},
      {"flatin.1", "echo 'F10 ENTER' | flatin -e UTF-8 back.txt",
       "printf '" + u8s(u8"Ёжик") + "  7\\n' >back.txt",
       "test \"$(" + std::string(testutil::python()) +
           " -c 'import dbfread; print([tuple(r.values()) for r in dbfread.DBF(\"back.dbf\", encoding=\"cp866\")])')\" = \"[('" +
           u8s(u8"Ёжик") + "', 7)]\"",
       "NAME|C|6|0\nQTY|N|1|0\n"},
  };
  for (const char* page : {"flatout.1", "flatin.1"}) {
    std::istringstream text(testutil::slurp(std::string(FLAT_SOURCE_DIR) + "/man/" + page));
    bool example = false;
    for (std::string line; std::getline(text, line);) {
      // The two requests only switch the state and are never taken as commands; each must be alone
      // on its line to be seen.
      if (line == ".EX" || line == ".EE") {
        example = line == ".EX";
        continue;
      }
      if (!example) continue;
      // Undoes the roff escapes before comparing: "\e" prints a backslash and "\-" a minus, so
      // "flatin \-e UTF\-8 back.txt" in the page is compared as "flatin -e UTF-8 back.txt".
      std::string cmd = replace_all(replace_all(line, "\\e", "\\"), "\\-", "-");
      bool covered = false;
      // Unlike the README test, this one wants the whole line equal and the page the same. Making
      // a string of page compares the text, not the two pointers.
      for (const Case& c : cases) covered = covered || (c.page == std::string(page) && c.shown == cmd);
      EXPECT_TRUE(covered) << page << ": not run by this test: " << cmd;
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    testutil::TempDir dir;
    if (c.list) make_description("opsdbf.dbf", c.list);
    int st = -1;
    // The locale is set to UTF-8 because an example passes a Cyrillic filter on its command line.
    // The setup goes in as it is, so a new case must give one that is not empty. As in the README
    // test, only the check decides the status.
    testutil::run("PATH=" + bin + ":$PATH; export LANG=C.UTF-8 LC_ALL=C.UTF-8; " + c.setup + "; (" + c.shown +
                      ") >out 2>&1 </dev/null; " + c.check + " || { cat out; exit 1; }",
                  &st);
    EXPECT_EQ(st, 0) << testutil::slurp("out");
  }
}
