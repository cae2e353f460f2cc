// A long key script is held in about its own size: it is read and parsed
// a piece at a time, and its keys wait in one byte each.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "progtest.h"
#include "testutil.h"

using namespace progtest;

namespace {

// Runs flatout on c.dbf with the script in file keys; the peak of its
// resident memory in KB, and its status.
long peak_kb(const std::string& keys, int* status) {
  pid_t pid = fork();
  if (pid == 0) {
    int in = open(keys.c_str(), O_RDONLY), out = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0) _exit(127);
    dup2(in, 0), dup2(out, 1), dup2(out, 2);
    setenv("LC_ALL", "C.UTF-8", 1);
    execl(FLAT_FLATOUT, FLAT_FLATOUT, "c.dbf", static_cast<char*>(nullptr));
    _exit(127);
  }
  int st = 0;
  rusage ru{};
  if (wait4(pid, &st, 0, &ru) != pid) return -1;
  *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return ru.ru_maxrss;
}

}  // namespace

TEST(ScriptMemory, LongScriptIsHeldInAboutItsSize) {
  testutil::TempDir dir;
  std::filesystem::copy_file(testutil::fixture("clients.dbf"), "c.dbf");
  testutil::spit("small", "ESC\n");
  // Esc leaves the form at once; the 8 MB of typed text behind it are
  // still read, checked and queued first.
  std::string line = "\"" + std::string(64, 'x') + u8s(u8"Ж") + "\" ENTER UP\n";
  std::string big = "ESC\n";
  while (big.size() < (8u << 20)) big += line;
  testutil::spit("big", big);
  // A child starts with this process's pages: the text goes first.
  std::size_t size = big.size();
  std::string().swap(big);
  int st = -1;
  long base = peak_kb("small", &st);
  ASSERT_EQ(st, 1);
  long peak = peak_kb("big", &st);
  ASSERT_EQ(st, 1);
  long script_kb = static_cast<long>(size / 1024);
  // A reader that held 50-70 bytes per character would be far beyond the
  // bound: the script's size and a half, room left for the sanitizers.
  EXPECT_LT(peak - base, script_kb * 3 / 2) << "base " << base << " KB, peak " << peak << " KB";
  std::printf("script %ld KB: peak %ld KB above %ld KB\n", script_kb, peak - base, base);
}
