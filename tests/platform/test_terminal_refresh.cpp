// Pacing on a real terminal: screen refreshes at most about 25 times a
// second however fast the writes come, the last change always shown before
// a key wait, and bursts of tones ring the bell once per 100 ms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ptytest.h"

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "platform/speaker.h"
#include "platform/video.h"

namespace {

using ptytest::now_ms;
using ptytest::report;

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
  ptytest::Run run;
  ASSERT_TRUE(run.start(child));
  bool burst_over = false, typed = false, done = false;
  auto on_line = [&](const std::string& line) {
    if (line.rfind("writes", 0) == 0) burst_over = true;
    if (line == "done") done = true;
  };
  for (long deadline = now_ms() + 10000; !done && now_ms() < deadline;) {
    if (burst_over && !typed && run.screen.find('#') != std::string::npos) {
      run.type("x");
      typed = true;
    }
    if (!run.pump(50, on_line)) break;
  }
  int status = run.finish(!done);
  EXPECT_TRUE(typed) << "the last change was not shown before the key wait";
  ASSERT_TRUE(done) << testing::PrintToString(run.lines);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::vector<std::string>& lines = run.lines;
  const std::string& screen = run.screen;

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
