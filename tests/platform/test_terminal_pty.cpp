// The terminal back end byte by byte: a child process runs it on a
// pseudo-terminal; the parent reads what it writes and types keys.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "platform/video.h"

namespace {

constexpr char kEnter[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
constexpr char kLeave[] = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l";

void report(int fd, const std::string& s) {
  std::string line = s + "\n";
  if (write(fd, line.data(), line.size()) < 0) _exit(9);
}

long now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000;
}

// The child: draws a few frames, then reads keys, telling the parent on
// the results pipe what it got.
[[noreturn]] void child(int res) {
  for (int r = 0; r < kScreenRows; r++)
    for (int c = 0; c < kScreenCols; c++) vid_put(r, c, ' ', 0x07);
  vid_cursor(25, 0, false, false);
  if (!console_terminal()) {  // shows the first frame: everything
    report(res, "no terminal");
    _exit(1);
  }
  vid_flush();  // nothing changed
  vid_put(5, 10, 'X', 0x1F);
  vid_flush();
  vid_put(5, 11, 'Y', 0x1F);
  vid_flush();
  vid_flush();  // nothing changed
  vid_cursor(3, 4, true, true);
  vid_flush();
  vid_put(0, 0, 'Z', 0x07);
  vid_flush();
  report(res, "drawn");
  report(res, std::to_string(kbd_read(-1)));  // F10
  report(res, std::to_string(kbd_read(-1)));  // lone Esc
  report(res, std::to_string(kbd_read(-1)));  // Ж in two pieces
  long t0 = now_ms();
  int k = kbd_read(0);
  report(res, "poll " + std::to_string(k) + " " + std::to_string(now_ms() - t0));
  t0 = now_ms();
  k = kbd_read(150);
  report(res, "timed " + std::to_string(k) + " " + std::to_string(now_ms() - t0));
  while (!kbd_ready()) clk_sleep(5);
  report(res, "ready " + std::to_string(kbd_read(0)));
  console_restore();
  _exit(0);
}

}  // namespace

TEST(TerminalPty, DrawsOnlyWhatChangedAndReadsKeys) {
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
  // What to type after each line the child reports.
  auto type = [&](const std::string& s) { ASSERT_EQ(write(master, s.data(), s.size()), (ssize_t)s.size()); };
  long deadline = now_ms() + 10000;
  bool child_done = false;
  while (!child_done && now_ms() < deadline) {
    pollfd pf[2] = {{master, POLLIN, 0}, {pipefd[0], POLLIN, 0}};
    if (poll(pf, 2, 100) <= 0) continue;
    char buf[4096];
    if (pf[0].revents & (POLLIN | POLLHUP)) {
      ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) screen.append(buf, n);
    }
    if (pf[1].revents & (POLLIN | POLLHUP)) {
      ssize_t n = read(pipefd[0], buf, sizeof buf);
      if (n <= 0) {
        child_done = true;
        continue;
      }
      results.append(buf, n);
      std::size_t nl;
      while ((nl = results.find('\n')) != std::string::npos) {
        lines.push_back(results.substr(0, nl));
        results.erase(0, nl + 1);
        switch (lines.size()) {
          case 1: type("\x1b[21~"); break;
          case 2: type("\x1b"); break;
          case 3:
            type("\xD0");
            usleep(10000);
            type("\x96");
            break;
          case 6: type("a"); break;
        }
      }
    }
  }
  // Drain what is left of the output.
  for (;;) {
    pollfd pf{master, POLLIN, 0};
    char buf[4096];
    if (poll(&pf, 1, 200) <= 0) break;
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    screen.append(buf, n);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  close(pipefd[0]);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "drawn");
  EXPECT_EQ(lines[1], "1068");
  EXPECT_EQ(lines[2], "27");
  EXPECT_EQ(lines[3], "134");
  int key, ms;
  ASSERT_EQ(sscanf(lines[4].c_str(), "poll %d %d", &key, &ms), 2);
  EXPECT_EQ(key, 0);
  EXPECT_LT(ms, 50);
  ASSERT_EQ(sscanf(lines[5].c_str(), "timed %d %d", &key, &ms), 2);
  EXPECT_EQ(key, 0);
  EXPECT_GE(ms, 150);
  EXPECT_LT(ms, 1000);
  EXPECT_EQ(lines[6], "ready 97");

  // The first frame paints everything; after that only the changed cells
  // go out, colours only when they change, and no frame for no change.
  ASSERT_EQ(screen.rfind(kEnter, 0), 0u) << screen.substr(0, 80);
  std::string tail = std::string("\x1b[6;11H\x1b[0;97;44mXY") +  // X, and Y right after it
                     "\x1b[2 q\x1b[4;5H\x1b[?25h" +              // the block cursor
                     "\x1b[?25l\x1b[1;1H\x1b[0;37;40mZ\x1b[4;5H\x1b[?25h" + kLeave;
  ASSERT_GE(screen.size(), tail.size());
  EXPECT_EQ(screen.substr(screen.size() - tail.size()), tail);
  std::size_t first = screen.size() - tail.size() - (sizeof kEnter - 1);
  EXPECT_LT(first, 80u * 25 + 400) << "the first frame is larger than the cells";
}
