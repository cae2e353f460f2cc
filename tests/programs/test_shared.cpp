// The programs among others: a table that other programs change in place
// or append to while it is exported, a directory where another user
// plants files, runs ended by signals and limits, and file names in the
// locale's character set.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/resource.h>
#include <sys/time.h>

#include <cerrno>
#include <csignal>

#include "killtest.h"
#include "programs/progtest.h"

using namespace progtest;
namespace fs = std::filesystem;

namespace {

constexpr uid_t kOther = 65534;  // nobody: the other user of a shared directory

// What the export should write, from python3-dbfread's raw records.
std::string expected(const std::string& table, const std::string& key = "") {
  return testutil::run(std::string(testutil::python()) + " " + testutil::tool("flat_expect.py") + " " +
                       quote(table) + " flatout.dbf " + quote(key) + " ''");
}

// Another program's appends: records as lines of "|"-joined values.
void append_outside(const std::string& table, const std::string& records) {
  std::string in = scratch() + "/appended";
  testutil::spit(in, records);
  int st = -1;
  testutil::run(std::string(testutil::python()) + " " + testutil::tool("pydbf_append.py") + " " + quote(table) + " <" + in,
                &st);
  EXPECT_EQ(st, 0) << table;
}

// A run of program under the watcher of killtest: its standard output and
// error go to the file "out" of the scratch directory.
struct Watched {
  killtest::Outcome o;
  std::string out;
};
Watched watched(const char* program, const std::vector<std::string>& args, const std::string& script,
                const std::function<void(pid_t)>& at_start, const std::function<void(const killtest::Entry&)>& watch,
                const std::vector<std::string>& env = {}) {
  std::string keys = scratch() + "/watched-keys", out = scratch() + "/watched-out";
  testutil::spit(keys, script);
  Watched w;
  auto prepare = [] {
    umask(022);
    struct rlimit none {0, 0};  // no core file from SIGQUIT
    setrlimit(RLIMIT_CORE, &none);
  };
  w.o = killtest::run_watched(prepare, [&] { exec_program(program, args, keys, out, env); }, at_start, watch);
  w.out = testutil::slurp(out);
  return w;
}

bool traceable() { return killtest::run_killed([] {}, [] {}, -1).status != killtest::kUntraceable; }

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool is_rename(long nr) { return nr == SYS_rename || nr == SYS_renameat || nr == SYS_renameat2; }
// The new name of a rename call.
std::string renamed_to(const killtest::Entry& e) { return e.text(e.nr == SYS_rename ? 1 : 3); }

struct stat stat_of(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st;
}

// The files of the directory other than the programs' own.
std::vector<std::string> left_over() {
  std::vector<std::string> v;
  for (const std::string& n : listing())
    if (n[0] == '~') v.push_back(n);
  return v;
}

const std::string kFive = "AAAA\nBBBB\nCCCC\nDDDD\nEEEE\n";

}  // namespace

// Another program changes a key in place after the index was built (the
// header keeps its stamp, count and length, so the index passes the open
// checks): the walk meets the changed record, the index is rebuilt, and
// the export starts over, so that every live record is exported once.
TEST(Shared, KeyOrderAfterAKeyChangedInPlace) {
  struct Case {
    const char* what;
    int record;
    const char* name;
  } cases[] = {
      {"moved before the walk's start", 4, "0000"},
      {"moved ahead of the walk", 1, "ZZZZ"},
      {"moved back between two passed", 5, "BBBC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testutil::TempDir dir;
    make_table("t.dbf", "NAME C(4)", kFive);
    ASSERT_EQ(flatout({"t.dbf", "NAME"}, "F10").status, 0);
    testutil::edit_in_place("t.dbf", c.record, 1, c.name);
    Result r = flatout({"t.dbf", "NAME"}, "F10");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string want = expected("t.dbf", "NAME");
    EXPECT_EQ(testutil::slurp("t.txt"), want);
    // The index rebuilt is current: the next run uses it as it is.
    ino_t ino = stat_of("t.ntx").st_ino;
    ASSERT_EQ(flatout({"t.dbf", "NAME"}, "F10").status, 0);
    EXPECT_EQ(stat_of("t.ntx").st_ino, ino);
    EXPECT_EQ(testutil::slurp("t.txt"), want);
  }
}

// A table changed again and again while it is exported: the export starts
// over twice, and the third repair ends the run with a message; the old
// text stays and nothing is left. The watcher changes the key of the last
// record, far beyond what the first read of the table holds, when the
// index is opened and whenever the export starts over, so that each walk
// meets a stale key.
TEST(Shared, ATableChangedThroughoutEndsTheExport) {
  if (!traceable()) GTEST_SKIP() << "the system does not let the test trace its child";
  testutil::TempDir dir;
  const int n = 1200;  // more than the read-ahead window holds
  std::string recs;
  for (int i = 1; i <= n; i++) recs += "K" + std::string(5 - std::to_string(i).size(), '0') + std::to_string(i) + "|x\n";
  make_table("t.dbf", "NAME C(6); PAD C(250)", recs);
  ASSERT_EQ(flatout({"t.dbf", "NAME"}, "F10").status, 0);
  testutil::spit("t.txt", "old\r\n");
  std::vector<std::string> before = listing();
  bool opened = false, later = false;
  int changes = 0;
  Watched w = watched(FLAT_FLATOUT, {"t.dbf", "NAME"}, "F10", nullptr, [&](const killtest::Entry& e) {
    bool open = e.nr == SYS_openat && !opened && fs::path(e.text(1)).filename() == "t.ntx";
    bool restart = e.nr == SYS_ftruncate && ends_with(e.file(0), ".tmp");
    if (!open && !restart) return;
    opened = true;
    later = !later;
    testutil::edit_in_place("t.dbf", n, 1, later ? "K01201" : "K01200");
    changes++;
  });
  EXPECT_EQ(w.o.status, EAGAIN) << w.out;
  EXPECT_NE(w.out.find(u8s(u8"изменяется")), std::string::npos) << w.out;
  EXPECT_GE(changes, 3);
  EXPECT_EQ(testutil::slurp("t.txt"), "old\r\n");
  EXPECT_EQ(listing(), before);
}

// Exports only read their table: whatever the order, a built, current,
// stale or private index, or a filter, the table's bytes and time stay.
TEST(Shared, AnExportNeverWritesItsTable) {
  struct Run {
    const char* what;
    std::vector<std::string> args;
  } runs[] = {
      {"record order", {"t.dbf"}},
      {"index built", {"t.dbf", "NAME"}},
      {"index current", {"t.dbf", "NAME"}},
      {"another expression: a private index", {"t.dbf", "CITY"}},
      {"a filter", {"t.dbf", "NAME", "SUMMA>10000"}},
      {"index stale", {"t.dbf", "NAME"}},
  };
  testutil::TempDir dir;
  fs::copy_file(testutil::fixture("clients.dbf"), "t.dbf");
  struct timeval old[2] = {{1000000000, 0}, {1000000000, 0}};
  for (const Run& run : runs) {
    SCOPED_TRACE(run.what);
    if (std::string(run.what) == "index stale") append_outside("t.dbf", "Zed\n");  // the index no longer matches
    utimes("t.dbf", old);
    std::string bytes = testutil::slurp("t.dbf");
    Result r = flatout(run.args, "F10");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testutil::slurp("t.dbf"), bytes);
    EXPECT_EQ(stat_of("t.dbf").st_mtime, old[0].tv_sec);
  }
}

// A record another program appends while the index is being built stays
// counted in the header: the export does not write the count it read.
TEST(Shared, AnAppendWhileTheIndexIsBuiltIsKept) {
  if (!traceable()) GTEST_SKIP() << "the system does not let the test trace its child";
  testutil::TempDir dir;
  make_table("t.dbf", "NAME C(4)", kFive);
  bool appended = false;
  Watched w = watched(FLAT_FLATOUT, {"t.dbf", "NAME"}, "F10", nullptr, [&](const killtest::Entry& e) {
    bool write = e.nr == SYS_write || e.nr == SYS_pwrite64;
    if (appended || !write || !ends_with(e.file(0), ".ntx")) return;
    appended = true;
    append_outside("t.dbf", "FFFF\n");
  });
  ASSERT_TRUE(appended);
  EXPECT_EQ(w.o.status, 0) << w.out;
  std::string d = dump("t.dbf");
  EXPECT_NE(d.find("R FFFF"), std::string::npos) << d;
  EXPECT_EQ(static_cast<unsigned char>(testutil::slurp("t.dbf")[4]), 6);
  // The next append of another program goes after it.
  append_outside("t.dbf", "GGGG\n");
  d = dump("t.dbf");
  EXPECT_NE(d.find("R FFFF"), std::string::npos) << d;
  EXPECT_NE(d.find("R GGGG"), std::string::npos) << d;
}

// Another user of a shared directory plants files where a run writes:
// symlinks and files at the names the temporary files once had (the
// process number is known to the planter here), a dangling symlink for
// the index, a symlink at the text's own name. Nothing planted is followed
// or written, and what the run makes belongs to it.
TEST(Shared, PlantedFilesAreNeitherFollowedNorTrusted) {
  if (geteuid() != 0) GTEST_SKIP() << "planting another user's files needs root";
  if (!traceable()) GTEST_SKIP() << "the system does not let the test trace its child";
  testutil::TempDir dir;
  fs::create_directory("elsewhere");
  fs::create_directory("shared");
  chmod("shared", 0777);
  const std::string victim = fs::absolute("elsewhere/victim").string();
  fs::current_path("shared");
  auto plant_link = [](const std::string& target, const std::string& name) {
    ASSERT_EQ(symlink(target.c_str(), name.c_str()), 0) << name;
    ASSERT_EQ(lchown(name.c_str(), kOther, kOther), 0);
  };
  auto plant_file = [](const std::string& name) {
    testutil::spit(name, "planted");
    chmod(name.c_str(), 0666);
    ASSERT_EQ(chown(name.c_str(), kOther, kOther), 0);
  };
  struct Case {
    const char* what;
    bool in;          // flatin, else flatout
    bool link;        // a symlink to the victim, else a file of the other user
    const char* old;  // the temporary name of earlier versions: the name, "~", program, process number
    const char* ext;
  } cases[] = {
      {"flatout, symlink at the temporary name", false, true, "t_txt~flatout", ".tmp"},
      {"flatout, file at the temporary name", false, false, "t_txt~flatout", ".tmp"},
      {"flatin, symlink at the temporary name", true, true, "t_dbf~flatin", ".dbf"},
      {"flatin, file at the temporary name", true, false, "t_dbf~flatin", ".dbf"},
  };
  make_table("t.dbf", "NAME C(4)", kFive);
  ASSERT_EQ(flatout({"t.dbf"}, "F10").status, 0);
  const std::string text = testutil::slurp("t.txt");
  make_description("opsdbf.dbf", "NAME|C|4|0\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testutil::spit(victim, "secret");
    chmod(victim.c_str(), 0600);
    fs::remove(c.in ? "t.dbf" : "t.txt");
    std::string planted;
    Watched w = watched(
        c.in ? FLAT_FLATIN : FLAT_FLATOUT, {c.in ? "t.txt" : "t.dbf"}, "F10",
        [&](pid_t pid) {
          planted = c.old + std::to_string(pid) + c.ext;
          if (c.link) plant_link(victim, planted);
          else plant_file(planted);
        },
        nullptr);
    EXPECT_EQ(w.o.status, 0) << w.out;
    EXPECT_EQ(testutil::slurp(victim), "secret");
    const std::string made = c.in ? "t.dbf" : "t.txt";
    if (c.in) EXPECT_EQ(dump("t.dbf"), "FIELDS NAME:C:4:0\nR AAAA\nR BBBB\nR CCCC\nR DDDD\nR EEEE\n");
    else EXPECT_EQ(testutil::slurp("t.txt"), text);
    struct stat st = stat_of(made);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    fs::remove(planted);
  }
  {
    SCOPED_TRACE("dangling symlink at the index's name");
    const std::string aim = fs::absolute("../elsewhere/made-by-us").string();
    plant_link(aim, "t.ntx");
    Result r = flatout({"t.dbf", "NAME"}, "F10");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(aim));
    EXPECT_TRUE(S_ISREG(stat_of("t.ntx").st_mode));
    EXPECT_EQ(testutil::slurp("t.txt"), expected("t.dbf", "NAME"));
  }
  {
    SCOPED_TRACE("symlink at the index's name, to an index");
    fs::rename("t.ntx", "../elsewhere/t.ntx");
    const std::string aim = fs::absolute("../elsewhere/t.ntx").string();
    std::string was = testutil::slurp(aim);
    plant_link(aim, "t.ntx");
    Result r = flatout({"t.dbf", "NAME"}, "F10");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testutil::slurp(aim), was);
    EXPECT_TRUE(S_ISREG(stat_of("t.ntx").st_mode));
  }
  {
    SCOPED_TRACE("symlink at the text's own name");
    fs::remove("t.txt");
    testutil::spit(victim, "secret");
    plant_link(victim, "t.txt");
    Result r = flatout({"t.dbf"}, "F10");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testutil::slurp(victim), "secret");
    EXPECT_TRUE(S_ISREG(stat_of("t.txt").st_mode));
    EXPECT_EQ(testutil::slurp("t.txt"), text);
  }
  EXPECT_EQ(left_over(), std::vector<std::string>{});
}

// Every file a run makes is made exclusively: traced, each open that may
// create a file also has O_EXCL.
TEST(Shared, EveryFileIsCreatedExclusively) {
  if (!traceable()) GTEST_SKIP() << "the system does not let the test trace its child";
  struct Case {
    const char* what;
    bool in;
    std::vector<std::string> args;
  } cases[] = {
      {"flatout, first run, index built", false, {"t.dbf", "NAME"}},
      {"flatout, index rebuilt", false, {"t.dbf", "NAME"}},
      {"flatout, private index", false, {"t.dbf", "NAME+NAME"}},
      {"flatin, first run", true, {"t.txt"}},
  };
  testutil::TempDir dir;
  make_table("t.dbf", "NAME C(4)", kFive);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what) == "flatout, index rebuilt") {  // a zero stamp: never current
      std::string x = testutil::slurp("t.ntx");
      x.replace(279, 7, std::string(7, '\0'));
      testutil::spit("t.ntx", x);
    }
    if (c.in) fs::remove("t.dbf");
    std::vector<std::string> created;
    Watched w = watched(c.in ? FLAT_FLATIN : FLAT_FLATOUT, c.args, c.in ? "\"NAME\" ENTER \"C\" ENTER \"4\" F10" : "F10",
                        nullptr, [&](const killtest::Entry& e) {
                          long flags = e.nr == SYS_openat ? static_cast<long>(e.args[2])
                                       : e.nr == SYS_open ? static_cast<long>(e.args[1])
                                                          : 0;
                          std::string path = e.nr == SYS_openat ? e.text(1) : e.nr == SYS_open ? e.text(0) : "";
                          if (path.rfind(scratch(), 0) == 0) return;  // the test's own, before the exec
                          if (e.nr == SYS_creat || ((flags & O_CREAT) && !(flags & O_EXCL))) created.push_back(path);
                        });
    EXPECT_EQ(w.o.status, 0) << w.out;
    EXPECT_EQ(created, std::vector<std::string>{}) << "created without O_EXCL";
  }
}

// Names as long as a directory entry may be: the temporary name beside
// them fits too.
TEST(Shared, LongNamesFitTheirTemporaryFiles) {
  testutil::TempDir dir;
  const std::string base(240, 'n');
  make_table(base + ".dbf", "NAME C(4)", kFive);
  Result r = flatout({base + ".dbf", "NAME"}, "F10");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(exists(base + ".ntx"));
  EXPECT_EQ(testutil::slurp(base + ".txt"), "AAAA\r\nBBBB\r\nCCCC\r\nDDDD\r\nEEEE\r\n");
  const std::string in(250, 'i');
  fs::copy_file(base + ".txt", in + ".txt");
  make_description("opsdbf.dbf", "NAME|C|4|0\n");
  r = flatin({in + ".txt"}, "F10");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dump(in + ".dbf"), "FIELDS NAME:C:4:0\nR AAAA\nR BBBB\nR CCCC\nR DDDD\nR EEEE\n");
  EXPECT_EQ(left_over(), std::vector<std::string>{});
}

// A file written again keeps its mode, owner and group; a new one gets
// 0666 less the umask.
TEST(Shared, AReplacedFileKeepsItsModeAndOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file another user's owner needs root";
  testutil::TempDir dir;
  make_table("t.dbf", "NAME C(4)", kFive);
  make_description("opsdbf.dbf", "NAME|C|4|0\n");
  testutil::spit("t.txt", "old");
  chmod("t.txt", 0640);
  ASSERT_EQ(chown("t.txt", kOther, kOther), 0);
  ASSERT_EQ(flatout({"t.dbf", "NAME"}, "F10", "umask 077;").status, 0);
  struct stat st = stat_of("t.txt");
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_uid, kOther);
  EXPECT_EQ(st.st_gid, kOther);
  EXPECT_EQ(stat_of("t.ntx").st_mode & 07777, 0600u);  // new: 0666 less the umask
  chmod("t.dbf", 0604);
  ASSERT_EQ(flatin({"t.txt"}, "F10", "umask 022;").status, 0);
  EXPECT_EQ(stat_of("t.dbf").st_mode & 07777, 0604u);
}

// A file the user may not write is not replaced: the run ends with the
// create error, naming it, and leaves it and nothing else.
TEST(Shared, AReadOnlyFileIsNotReplaced) {
  // Root writes any file: the runs go under another user then.
  std::string as = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
  if (!as.empty() && std::system("setpriv --help >/dev/null 2>&1") != 0) GTEST_SKIP() << "no setpriv";
  struct Case {
    const char* what;
    bool in;
    const char* file;
  } cases[] = {{"flatout's text", false, "t.txt"}, {"flatin's table", true, "t.dbf"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testutil::TempDir dir;
    make_table("t.dbf", "NAME C(4)", kFive);
    ASSERT_EQ(flatout({"t.dbf"}, "F10").status, 0);
    make_description("opsdbf.dbf", "NAME|C|4|0\n");
    ASSERT_EQ(flatin({"t.txt"}, "ESC").status, 1);  // its form file is written once
    if (geteuid() == 0) {
      for (const std::string& n : listing()) ASSERT_EQ(chown(n.c_str(), kOther, kOther), 0);
      ASSERT_EQ(chown(".", kOther, kOther), 0);
    }
    std::string was = testutil::slurp(c.file);
    chmod(c.file, 0444);
    std::vector<std::string> before = listing();
    Result r = c.in ? flatin({"t.txt"}, "F10", as) : flatout({"t.dbf"}, "F10", as);
    EXPECT_EQ(r.status, EACCES) << r.err;
    EXPECT_NE(r.err.find(c.file), std::string::npos) << r.err;
    EXPECT_EQ(testutil::slurp(c.file), was);
    EXPECT_EQ(listing(), before);
  }
}

// Two first runs at once: each builds its field list whole under a name
// of its own, and the list left is one of them, whole.
TEST(Shared, TwoFirstRunsLeaveOneWholeList) {
  testutil::TempDir dir;
  std::string fields, rows;
  for (int i = 1; i <= 200; i++) {
    fields += (i > 1 ? "; F" : "F") + std::to_string(i) + " C(1)";
    rows += "R F" + std::to_string(i) + std::string(9 - std::to_string(i).size(), ' ') + "|C|    1|   \n";
  }
  make_table("t.dbf", fields, "x\n");
  testutil::spit("keys", "ESC");
  for (int round = 0; round < 5; round++) {
    SCOPED_TRACE(round);
    fs::remove("flatout.dbf");
    fs::remove("flatout.opf");
    std::string one = std::string(FLAT_FLATOUT) + " t.dbf <keys >/dev/null 2>&1";
    int st = -1;
    testutil::run("(" + one + " & " + one + " & wait)", &st);
    EXPECT_EQ(dump("flatout.dbf"), "FIELDS FNAME:C:10:0 FTYP:C:1:0 FLEN:N:5:0 FPTR:N:3:0\n" + rows);
    EXPECT_EQ(left_over(), std::vector<std::string>{});
  }
}

// Under the file size limit the write fails with EFBIG: the run ends as
// on a full disk, with its message and status, and leaves the old file.
TEST(Shared, TheFileSizeLimitEndsTheRunAsAFullDisk) {
  for (bool in : {false, true}) {
    SCOPED_TRACE(in ? "flatin" : "flatout");
    testutil::TempDir dir;
    std::string recs;
    for (int i = 0; i < 400; i++) recs += "N" + std::to_string(i) + "|C" + std::to_string(i) + "\n";
    make_table("t.dbf", "NAME C(10); CODE C(6)", recs);
    make_description("opsdbf.dbf", "NAME|C|10|0\nCODE|C|6|0\n");
    ASSERT_EQ(flatout({"t.dbf"}, "F10").status, 0);
    ASSERT_EQ(flatin({"t.txt"}, "ESC").status, 1);  // its form file is written once
    if (!in) testutil::spit("t.txt", "old text\r\n");
    const std::string file = in ? "t.dbf" : "t.txt", old = testutil::slurp(file);
    std::vector<std::string> before = listing();
    Result r = in ? flatin({"t.txt"}, "F10", "ulimit -f 4;") : flatout({"t.dbf"}, "F10", "ulimit -f 4;");
    EXPECT_EQ(r.status, EFBIG) << r.err;
    EXPECT_NE(r.err.find(u8s(u8"Код завеpшения=27")), std::string::npos) << r.err;
    EXPECT_EQ(testutil::slurp(file), old);
    EXPECT_EQ(listing(), before);
  }
}

// The signals that end a run remove what it was writing and end it by the
// same signal; one that comes after the output took its name leaves it.
TEST(Shared, SignalsEndTheRunAndRemoveItsFiles) {
  if (!traceable()) GTEST_SKIP() << "the system does not let the test trace its child";
  struct Case {
    const char* what;
    bool in;
    int sig;
    bool after;  // after the rename
  } cases[] = {
      {"flatout, SIGTERM", false, SIGTERM, false}, {"flatout, SIGHUP", false, SIGHUP, false},
      {"flatout, SIGINT", false, SIGINT, false},   {"flatout, SIGQUIT", false, SIGQUIT, false},
      {"flatin, SIGTERM", true, SIGTERM, false},   {"flatout, SIGTERM after the rename", false, SIGTERM, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testutil::TempDir dir;
    std::string recs;
    for (int i = 0; i < 3000; i++) recs += "N" + std::to_string(i) + "|C" + std::to_string(i) + "\n";
    make_table("t.dbf", "NAME C(10); CODE C(6)", recs);
    make_description("opsdbf.dbf", "NAME|C|10|0\nCODE|C|6|0\n");
    ASSERT_EQ(flatout({"t.dbf"}, "F10").status, 0);
    const std::string fresh = testutil::slurp("t.txt");
    ASSERT_EQ(flatin({"t.txt"}, "F10").status, 0);
    const std::string file = c.in ? "t.dbf" : "t.txt";
    if (!c.in) testutil::spit("t.txt", "old\r\n");
    const std::string old = testutil::slurp(file);
    std::vector<std::string> before = listing();
    bool sent = false, renamed = false;
    Watched w = watched(c.in ? FLAT_FLATIN : FLAT_FLATOUT, {c.in ? "t.txt" : "t.dbf"}, "F10", nullptr,
                        [&](const killtest::Entry& e) {
                          if (sent) return;
                          bool write = e.nr == SYS_write || e.nr == SYS_pwrite64;
                          bool now = c.after ? renamed : write && fs::path(e.file(0)).filename().string()[0] == '~';
                          if (c.after && is_rename(e.nr) && ends_with(renamed_to(e), file)) renamed = true;
                          if (!now) return;
                          kill(e.pid, c.sig);
                          sent = true;
                        });
    ASSERT_TRUE(sent);
    EXPECT_EQ(w.o.signal, c.sig) << "status " << w.o.status << ": " << w.out;
    if (c.after) EXPECT_EQ(testutil::slurp(file), fresh);
    else EXPECT_EQ(testutil::slurp(file), old);
    EXPECT_EQ(listing(), before);
  }
}

// Under a KOI8-R locale the table named on the command line is the file of
// those bytes, and the files derived from it keep them; a namesake in
// UTF-8 beside it is left alone. The case of a name is looked up in KOI8-R.
TEST(Shared, NamesInTheLocalesCharacterSet) {
  testutil::TempDir dir;
  fs::create_directory("locale");
  int st = -1;
  testutil::run("localedef -i ru_RU -f KOI8-R " + dir.file("locale") + "/ru_RU.KOI8-R >/dev/null 2>&1", &st);
  if (st != 0) GTEST_SKIP() << "localedef could not make the KOI8-R locale (no locale sources?)";
  // The C library keeps a block of its own for a LOCPATH locale, which the
  // leak check of a sanitized build would report.
  const std::string env = "LOCPATH=" + dir.file("locale") + " LC_ALL=ru_RU.KOI8-R ASAN_OPTIONS=detect_leaks=0";
  auto koi8 = [](const std::string& utf8) {
    std::string f = scratch() + "/conv";
    testutil::spit(f, utf8);
    return testutil::run("iconv -f UTF-8 -t KOI8-R " + f);
  };
  const std::string lower = koi8(u8s(u8"клиенты")), upper = koi8(u8s(u8"КЛИЕНТЫ"));
  make_table(lower + ".dbf", "NAME C(4)", "KOI8\n");
  make_table(u8s(u8"клиенты.dbf"), "NAME C(4)", "UTF8\n");
  for (const std::string& stem : {lower, upper}) {
    SCOPED_TRACE(stem == lower ? "as on disk" : "in upper case");
    // The derived names follow the argument, as they do in any locale
    // (a file of another case, if there were one, would be used).
    for (const std::string& x : {lower, upper})
      for (const char* ext : {".txt", ".ntx"}) fs::remove(x + ext);
    Result r = flatout({stem + (stem == lower ? ".dbf" : ".DBF"), "NAME"}, "F10", env);
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_EQ(testutil::slurp(stem + ".txt"), "KOI8\r\n");
    EXPECT_TRUE(exists(stem + ".ntx"));
    EXPECT_FALSE(exists(u8s(u8"клиенты.txt")));
    EXPECT_FALSE(exists(u8s(u8"клиенты.ntx")));
  }
  make_description("opsdbf.dbf", "NAME|C|4|0\n");
  const std::string text = koi8(u8s(u8"данные"));
  testutil::spit(text + ".txt", "KOI8\r\n");
  Result r = flatin({text + ".txt"}, "F10", env);
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_EQ(dump(text + ".dbf"), "FIELDS NAME:C:4:0\nR KOI8\n");
  EXPECT_FALSE(exists(u8s(u8"данные.dbf")));
  // The missing file is named in the locale's set.
  r = flatout({koi8(u8s(u8"нет.dbf"))}, "F10", env);
  EXPECT_NE(r.out.find(koi8(u8s(u8"нет файла нет.dbf"))), std::string::npos) << r.out;
}
