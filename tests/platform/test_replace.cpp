// Files written whole beside their target and renamed over it, the run's
// temporary files and the signals that end a run, and names given from
// outside in the locale's character set.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>
#include <regex>

#include "platform/codeset.h"
#include "platform/files.h"
#include "platform/replace.h"
#include "platform/signals.h"
#include "support/errors.h"
#include "testutil.h"
#include "u8.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> names(const std::string& dir = ".") {
  std::vector<std::string> v;
  for (const auto& e : fs::directory_iterator(dir)) v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

struct stat stat_of(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st;
}

// Runs f in a child; its wait status.
int in_child(const std::function<void()>& f) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    f();
    _exit(0);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  return st;
}

// A whole file made beside target: written, closed, renamed over it.
int replace_with(const char* target, const std::string& bytes, std::string* temp) {
  int fd = file_create_beside(target, ".tmp", temp);
  if (fd < 0) return -1;
  file_write(fd, bytes.data(), bytes.size());
  file_close(fd);
  return file_rename_over(temp->c_str(), target);
}

}  // namespace

// The temporary file: beside its target, a short unpredictable name with
// the given extension, made anew (never one that exists), mode 0600.
TEST(Replace, TheTemporaryFileIsPrivateAndNew) {
  testutil::TempDir dir;
  fs::create_directory("d");
  std::string a, b;
  int fa = file_create_beside("d/t.txt", ".dbf", &a);
  int fb = file_create_beside("D\\T.TXT", ".dbf", &b);
  ASSERT_GE(fa, 0);
  ASSERT_GE(fb, 0);
  EXPECT_TRUE(std::regex_match(a, std::regex("d/~[a-z0-9]{12}\\.dbf"))) << a;
  EXPECT_NE(a, b);
  EXPECT_EQ(stat_of(a).st_mode & 07777, 0600u);
  file_close(fa);
  file_close(fb);
  file_discard(a.c_str());
  file_discard(b.c_str());
  EXPECT_EQ(names("d"), std::vector<std::string>{});
  // A directory at the target's name cannot be replaced.
  fs::create_directory("t.txt");
  EXPECT_EQ(file_create_beside("t.txt", ".tmp", &a), -1);
  EXPECT_EQ(file_error(), EISDIR);
}

// The renamed file takes the mode (and owner) of the file it replaces, or
// 0666 less the umask; a symlink at the name is replaced, not followed.
TEST(Replace, TheNewFileTakesTheOldOnesModeAndASymlinksPlace) {
  testutil::TempDir dir;
  std::string temp;
  mode_t was = umask(027);
  ASSERT_EQ(replace_with("new.txt", "one", &temp), 0);
  EXPECT_EQ(stat_of("new.txt").st_mode & 07777, 0640u);
  chmod("new.txt", 0604);
  ASSERT_EQ(replace_with("new.txt", "two", &temp), 0);
  EXPECT_EQ(stat_of("new.txt").st_mode & 07777, 0604u);
  EXPECT_EQ(testutil::slurp("new.txt"), "two");
  if (geteuid() == 0) {
    ASSERT_EQ(chown("new.txt", 65534, 65534), 0);
    ASSERT_EQ(replace_with("new.txt", "three", &temp), 0);
    EXPECT_EQ(stat_of("new.txt").st_uid, 65534u);
    EXPECT_EQ(stat_of("new.txt").st_gid, 65534u);
  }
  testutil::spit("elsewhere", "kept");
  ASSERT_EQ(symlink("elsewhere", "link.txt"), 0);
  ASSERT_EQ(replace_with("link.txt", "mine", &temp), 0);
  EXPECT_TRUE(S_ISREG(stat_of("link.txt").st_mode));
  EXPECT_EQ(testutil::slurp("elsewhere"), "kept");
  EXPECT_EQ(stat_of("link.txt").st_mode & 07777, 0640u);
  umask(was);
  EXPECT_EQ(names(), (std::vector<std::string>{"elsewhere", "link.txt", "new.txt"}));
}

// A file made only when missing: one that stands there by now is kept.
TEST(Replace, ANewFileKeepsOneMadeMeanwhile) {
  testutil::TempDir dir;
  std::string temp;
  int fd = file_create_beside("list.dbf", ".dbf", &temp);
  ASSERT_GE(fd, 0);
  file_write(fd, "mine", 4);
  file_close(fd);
  testutil::spit("list.dbf", "theirs");
  EXPECT_EQ(file_rename_new(temp.c_str(), "list.dbf"), 0);
  EXPECT_EQ(testutil::slurp("list.dbf"), "theirs");
  EXPECT_EQ(names(), std::vector<std::string>{"list.dbf"});
  fs::remove("list.dbf");
  ASSERT_EQ(symlink("nowhere", "list.dbf"), 0);
  fd = file_create_beside("list.dbf", ".dbf", &temp);
  file_write(fd, "mine", 4);
  file_close(fd);
  EXPECT_EQ(file_rename_new(temp.c_str(), "list.dbf"), 0);
  EXPECT_EQ(testutil::slurp("list.dbf"), "mine");
  EXPECT_FALSE(fs::exists("nowhere"));
}

// A file changed in place is not reached through a symlink.
TEST(Replace, FilesChangedInPlaceAreNotReachedThroughSymlinks) {
  testutil::TempDir dir;
  testutil::spit("real", "x");
  ASSERT_EQ(symlink("real", "link"), 0);
  EXPECT_EQ(file_open("link", true), -1);
  EXPECT_EQ(file_error(), ELOOP);
  int fd = file_open("link", false);  // reading may follow it
  EXPECT_GE(fd, 0);
  file_close(fd);
  bool ro = false;
  fd = file_open_rw_or_ro("link", &ro);
  EXPECT_GE(fd, 0);
  EXPECT_TRUE(ro);
  file_close(fd);
}

// The run's temporary files go with the signals that end it, and with the
// fatal exit; the signal still ends the process. Past the file size limit
// a write fails instead of ending the process.
TEST(Replace, TemporaryFilesGoWithTheRun) {
  testutil::TempDir dir;
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(sig);
    int st = in_child([sig] {
      struct rlimit none {0, 0};
      setrlimit(RLIMIT_CORE, &none);
      signals_start();
      std::string temp;
      file_create_beside("t.txt", ".tmp", &temp);
      raise(sig);
      _exit(0);
    });
    EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == sig) << st;
    EXPECT_EQ(names(), std::vector<std::string>{});
  }
  int st = in_child([] {
    std::string temp;
    file_create_beside("t.txt", ".tmp", &temp);
    int fd = ::open("/dev/null", O_WRONLY);
    dup2(fd, 1);
    Err_stop("stop", 5);
  });
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 5);
  EXPECT_EQ(names(), std::vector<std::string>{});
  st = in_child([] {
    signals_start();
    struct rlimit small {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &small);
    int fd = file_create("big");
    std::string block(8192, 'x');
    _exit(file_write(fd, block.data(), block.size()) < 0 && file_error() == EFBIG ? 7 : 8);
  });
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 7) << st;
}

// A name given from outside in KOI8-R is those bytes on the disk, and so
// are the names derived from it and its directory; its case is looked up
// in KOI8-R. Names of other origin stay CP866 names in UTF-8.
TEST(Replace, NamesFromOutsideAreTheirBytes) {
  testutil::TempDir dir;
  int st = in_child([] {
    if (!outside_use("KOI8-R")) _exit(50);
    const std::string dirk = "\xC4\xC1\xCE\xCE\xD9\xC5";   // "данные" in KOI8-R
    const std::string lower = "\xCB\xCC\xC9\xC5\xCE\xD4\xD9";  // "клиенты"
    const std::string upper = "\xEB\xEC\xE9\xE5\xEE\xF4\xF9";  // "КЛИЕНТЫ"
    fs::create_directory(dirk);
    testutil::spit(dirk + "/" + lower + ".dbf", "");
    std::string cp866 = file_name_outside((dirk + "/" + upper + ".DBF").c_str());
    if (cp866 != "данные/КЛИЕНТЫ.DBF") _exit(51);
    if (dos_path(cp866.c_str()) != dirk + "/" + lower + ".dbf") _exit(52);  // its case, in KOI8-R
    if (dos_path("данные/КЛИЕНТЫ.txt") != dirk + "/" + upper + ".txt") _exit(53);  // derived
    if (dos_path("данные/~abc.tmp") != dirk + "/~abc.tmp") _exit(54);           // beside it
    if (dos_path("клиенты.dbf") != U8(u8"клиенты.dbf")) _exit(55);             // not from outside
    _exit(0);
  });
  ASSERT_TRUE(WIFEXITED(st));
  if (WEXITSTATUS(st) == 50) GTEST_SKIP() << "the C library cannot convert KOI8-R";
  EXPECT_EQ(WEXITSTATUS(st), 0);
}
