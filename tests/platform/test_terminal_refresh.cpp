// Pacing on a real terminal: screen refreshes at most about 25 times a
// second however fast the writes come, the last change always shown before
// a key wait, and bursts of tones ring the bell once per 100 ms.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "platform/speaker.h"
#include "platform/video.h"

namespace {

long now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000;
}

void report(int fd, const std::string& s) {
  std::string line = s + "\n";
  if (write(fd, line.data(), line.size()) < 0) _exit(9);
}

constexpr int kBurstMs = 400;

[[noreturn]] void child(int res) {
  for (int r = 0; r < kScreenRows; r++)
    for (int c = 0; c < kScreenCols; c++) vid_put(r, c, ' ', 0x07);
  vid_cursor(25, 0, false, false);
  if (!console_terminal()) {
    report(res, "no terminal");
    _exit(1);
  }
  // One cell rewritten as fast as possible, each write followed by a
  // sync, as the screen routines do.
  long t0 = now_ms();
  long writes = 0;
  while (now_ms() - t0 < kBurstMs) {
    vid_put(0, 0, static_cast<unsigned char>('a' + writes % 26), 0x07);
    vid_sync();
    writes++;
  }
  vid_flush();
  vid_put(0, 0, '#', 0x07);  // right after a refresh: held back by the sync
  vid_sync();
  report(res, "writes " + std::to_string(writes));
  kbd_read(-1);  // the parent types only once it has seen the "#"
  for (int i = 0; i < 50; i++) spk_tone(700, 25);
  clk_sleep(150);
  spk_tone(700, 25);
  report(res, "done");
  console_restore();
  _exit(0);
}

std::size_t count(const std::string& s, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) n++;
  return n;
}

}  // namespace

TEST(TerminalPacing, RefreshThrottledFlushedBeforeAWaitBellPaced) {
  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(pipefd[0]);
    child(pipefd[1]);
  }
  close(pipefd[1]);

  std::string screen, results;
  std::vector<std::string> lines;
  bool burst_over = false, typed = false, done = false;
  long deadline = now_ms() + 10000;
  while (!done && now_ms() < deadline) {
    if (burst_over && !typed && screen.find('#') != std::string::npos) {
      ASSERT_EQ(write(master, "x", 1), 1);
      typed = true;
    }
    pollfd pf[2] = {{master, POLLIN, 0}, {pipefd[0], POLLIN, 0}};
    if (poll(pf, 2, 50) <= 0) continue;
    char buf[4096];
    if (pf[0].revents & (POLLIN | POLLHUP)) {
      ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) screen.append(buf, n);
    }
    if (pf[1].revents & (POLLIN | POLLHUP)) {
      ssize_t n = read(pipefd[0], buf, sizeof buf);
      if (n <= 0) break;
      results.append(buf, n);
      for (std::size_t nl; (nl = results.find('\n')) != std::string::npos; results.erase(0, nl + 1)) {
        lines.push_back(results.substr(0, nl));
        if (lines.back().rfind("writes", 0) == 0) burst_over = true;
        if (lines.back() == "done") done = true;
      }
    }
  }
  for (;;) {  // the rest of the output
    pollfd pf{master, POLLIN, 0};
    char buf[4096];
    if (poll(&pf, 1, 200) <= 0) break;
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    screen.append(buf, n);
  }
  if (!done) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  close(pipefd[0]);
  EXPECT_TRUE(typed) << "the last change was not shown before the key wait";
  ASSERT_TRUE(done) << testing::PrintToString(lines);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  long writes = 0;
  ASSERT_EQ(sscanf(lines[0].c_str(), "writes %ld", &writes), 1);
  // Every refresh of the burst goes to the top left corner; the first
  // frame starts there too.
  std::size_t frames = count(screen.substr(0, screen.find('#')), "\x1b[1;1H") - 1;
  EXPECT_GT(writes, 200) << "too few writes to tell";
  EXPECT_GE(frames, 4u);
  EXPECT_LE(frames, static_cast<std::size_t>(kBurstMs / 40 + 3));
  EXPECT_EQ(std::count(screen.begin(), screen.end(), '\a'), 2);
}
