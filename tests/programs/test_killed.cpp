// flatout and flatin killed with SIGKILL at every change of a file, and run
// on a full disk: flatout leaves the old text file or the whole new one,
// never a cut one; flatin the old table as it was or the whole new one.
#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "killcheck.h"
#include "killtest.h"
#include "programs/progtest.h"

using namespace progtest;
namespace fs = std::filesystem;

namespace {

constexpr int kRows = 400;
constexpr std::size_t kPoints = 40;

std::string records() {
  std::string r;
  for (int i = 1; i <= kRows; i++) r += "N" + std::to_string(i * 7919 % kRows) + "|C" + std::to_string(i) + "\n";
  return r;
}

// The files of the directory, to be put back before each run; what a run
// adds (temporary files of a killed one) goes too.
struct Files {
  std::map<std::string, std::string> saved;
  void save() {
    saved.clear();
    for (const std::string& n : listing()) saved[n] = testutil::slurp(n);
  }
  void restore() const {
    for (const std::string& n : listing())
      if (!saved.count(n)) fs::remove(n);
    for (auto& [n, b] : saved) testutil::spit(n, b);
  }
};

// Kills the program at spread changes of its files; check() looks at what
// each kill left.
void kill_runs(const char* who, const char* program, const std::vector<std::string>& args, Files& files,
               const std::function<void()>& check) {
  std::string keys = fs::absolute("keys").string();
  testutil::spit(keys, "F10 ENTER");
  files.save();
  auto op = [&] { exec_program(program, args, keys); };
  killtest::Outcome full = killtest::run_killed([] {}, op, -1);
  if (full.status == killtest::kUntraceable) GTEST_SKIP() << "the system does not let the test trace its child";
  ASSERT_EQ(full.status, 0) << who << " does not run to its end";
  ASSERT_GT(full.changes.size(), 3u);
  int cuts = 0, points = 0;
  for (killtest::Point p : killtest::points(full.changes, kPoints, 7)) {
    SCOPED_TRACE(std::string(who) + " killed at change " + std::to_string(p.at) + " of " +
                 std::to_string(full.changes.size()) + (p.cut ? ", a write cut" : ""));
    files.restore();
    killtest::Outcome o = killtest::run_killed([] {}, op, p.at, p.cut, 11 + static_cast<unsigned>(p.at));
    EXPECT_TRUE(o.killed);
    cuts += o.cut;
    points++;
    check();
  }
  std::printf("kill %s: %d points (%d cut a write)\n", who, points, cuts);
  files.restore();
}

TEST(Killed, FlatoutLeavesTheOldTextOrTheWholeNewOne) {
  for (bool had_text : {true, false}) {
    SCOPED_TRACE(had_text ? "an old text file" : "no text file before");
    testutil::TempDir dir;
    make_table("t.dbf", "NAME C(10); CODE C(6)", records());
    ASSERT_EQ(flatout({"t.dbf", "NAME"}, "F10 ENTER").status, 0);
    const std::string fresh = testutil::slurp("t.txt"), table = testutil::slurp("t.dbf");
    const std::string description = dump("flatout.dbf");
    if (had_text) testutil::spit("t.txt", "old text\r\n");
    else fs::remove("t.txt");
    fs::remove("t.ntx");  // built in each run
    Files files;
    kill_runs("flatout", FLAT_FLATOUT, {"t.dbf", "NAME"}, files, [&] {
      if (had_text || exists("t.txt")) {
        std::string text = testutil::slurp("t.txt");
        EXPECT_TRUE(text == (had_text ? "old text\r\n" : fresh) || text == fresh)
            << "a cut text file of " << text.size() << " bytes";
      }
      EXPECT_EQ(testutil::slurp("t.dbf"), table);  // an export never writes its table
      killcheck::check_index(killcheck::TableFile("t.dbf"), "t.ntx", 1, 10);
      EXPECT_EQ(dump("flatout.dbf"), description);
    });
  }
}

// A first run, which makes the field list and the form file, killed at
// any point: each of them is whole or missing, never a part; a later run
// then starts from the table's fields again.
TEST(Killed, AFirstRunLeavesAWholeFieldListOrNone) {
  testutil::TempDir dir;
  std::string fields;
  for (int i = 1; i <= 250; i++) fields += (i > 1 ? "; F" : "F") + std::to_string(i) + " C(1)";  // python3-dbf makes 255 at most
  make_table("t.dbf", fields, "x\n");
  ASSERT_EQ(flatout({"t.dbf"}, "ESC").status, 1);
  const std::string list = dump("flatout.dbf"), form = testutil::slurp("flatout.opf");
  ASSERT_EQ(std::count(list.begin(), list.end(), '\n'), 251);
  fs::remove("flatout.dbf");
  fs::remove("flatout.opf");
  Files files;
  kill_runs("flatout's first run", FLAT_FLATOUT, {"t.dbf"}, files, [&] {
    if (exists("flatout.dbf")) {
      EXPECT_EQ(dump("flatout.dbf"), list) << "a part of the field list";
    }
    if (exists("flatout.opf")) {
      EXPECT_EQ(testutil::slurp("flatout.opf"), form) << "a part of the form file";
    }
  });
}

TEST(Killed, FlatinLeavesTheOldTableOrTheWholeNewOne) {
  testutil::TempDir dir;
  std::string text;
  for (int i = 1; i <= kRows; i++) {
    std::string name = "N" + std::to_string(i * 7919 % kRows), code = "C" + std::to_string(i);
    text += name + std::string(10 - name.size(), ' ') + code + std::string(6 - code.size(), ' ') + "\r\n";
  }
  testutil::spit("t.txt", text);
  make_description("opsdbf.dbf", "NAME|C|10|0\nCODE|C|6|0\n");
  ASSERT_EQ(flatin({"t.txt"}, "F10 ENTER").status, 0);
  const std::string fresh = dump("t.dbf");
  ASSERT_EQ(std::count(fresh.begin(), fresh.end(), '\n'), kRows + 1);
  make_table("t.dbf", "OLD C(5)", "a\nb\nc\n");
  const std::string old = testutil::slurp("t.dbf"), description = dump("opsdbf.dbf");
  Files files;
  kill_runs("flatin", FLAT_FLATIN, {"t.txt"}, files, [&] {
    EXPECT_TRUE(testutil::slurp("t.dbf") == old || dump("t.dbf") == fresh) << "the table is neither";
    EXPECT_EQ(dump("opsdbf.dbf"), description);
  });
}

// The transfer's output meets a full disk (a filled tmpfs, ENOSPC) or the
// file size limit (EFBIG): the fatal exit with that code, the old file as
// it was, nothing else left behind.
TEST(FullDisk, TransfersLeaveTheOldFile) {
  struct Case {
    const char* what;
    bool in;      // flatin, else flatout
    bool disk;    // a full tmpfs, else the size limit
    int status;
  } cases[] = {
      {"flatout, full tmpfs", false, true, ENOSPC},
      {"flatin, full tmpfs", true, true, ENOSPC},
      {"flatin, size limit", true, false, EFBIG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testutil::TempDir dir;
    std::unique_ptr<testutil::Tmpfs> disk;
    if (c.disk) {
      disk = std::make_unique<testutil::Tmpfs>("disk", 256 << 10);
      if (!disk->mounted) GTEST_SKIP() << "the ENOSPC cases need a tmpfs mounted, which is not permitted here ("
                                       << disk->why << ")";
    } else {
      fs::create_directory("disk");
    }
    fs::current_path("disk");
    make_table("t.dbf", "NAME C(10); CODE C(6)", records());
    std::string old;
    if (c.in) {
      ASSERT_EQ(flatout({"t.dbf"}, "F10 ENTER").status, 0);
      make_description("opsdbf.dbf", "NAME|C|10|0\nCODE|C|6|0\n");
      ASSERT_EQ(flatin({"t.txt"}, "ESC").status, 1);  // its form file is written once
      old = testutil::slurp("t.dbf");
    } else {
      ASSERT_EQ(flatout({"t.dbf"}, "ESC").status, 1);
      testutil::spit("t.txt", old = "old text\r\n");
    }
    const std::string file = c.in ? "t.dbf" : "t.txt";
    std::vector<std::string> before = listing();
    if (c.disk) testutil::fill_disk(".");
    std::string limit = c.disk ? "" : "trap '' XFSZ; ulimit -f 4;";  // 2 KB
    Result r = c.in ? flatin({"t.txt"}, "F10 ENTER", limit) : flatout({"t.dbf"}, "F10 ENTER", limit);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(u8s(u8"Код завеpшения=") + std::to_string(c.status)), std::string::npos) << r.err;
    EXPECT_EQ(testutil::slurp(file), old);
    fs::remove("filler");
    EXPECT_EQ(listing(), before);
    fs::current_path(dir.path);
  }
}

}  // namespace
