// The terminal back end byte by byte: a child process runs it on a
// pseudo-terminal; the parent reads what it writes and types keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ptytest.h"
#include "u8.h"

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "platform/video.h"

namespace {

constexpr char kEnter[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
constexpr char kLeave[] = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l";

using ptytest::now_ms;
using ptytest::report;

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

// termdemo with LC_ALL set to demo_locale, its log on the results pipe.
const char* demo_locale = "";

[[noreturn]] void demo_child(int res) {
  setenv("LC_ALL", demo_locale, 1);
  std::string log = "/dev/fd/" + std::to_string(res);
  execl(FLAT_TERMDEMO, "termdemo", log.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

// Starts and leaves the terminal with TERM set to demo_term (unset when
// null).
const char* demo_term = nullptr;

[[noreturn]] void start_and_leave(int res) {
  if (demo_term) setenv("TERM", demo_term, 1);
  else unsetenv("TERM");
  if (!console_terminal()) report(res, "no terminal");
  console_restore();
  _exit(0);
}

}  // namespace

TEST(TerminalPty, TermTellsWhereTheScreenIsClearedOnLeaving) {
  const std::string cleared = "\x1b[H\x1b[2J\x1b[999;1H";
  struct {
    const char* term;
    bool plain;
  } cases[] = {
      {"linux", true}, {"vt100", true}, {"vt220-am", true}, {"ansi", true}, {"dumb", true}, {"", true},
      {nullptr, true}, {"xterm-256color", false}, {"vte-256color", false}, {"screen", false}, {"tmux-256color", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term ? c.term : "(unset)");
    demo_term = c.term;
    ptytest::Run run;
    ASSERT_TRUE(run.start(start_and_leave));
    bool ended = false;
    for (long deadline = now_ms() + 10000; !ended && now_ms() < deadline;)
      ended = !run.pump(100, [](const std::string&) {});
    int status = run.finish(!ended);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(run.lines.empty());
    std::string tail = run.screen.substr(run.screen.size() - std::min(run.screen.size(), cleared.size()));
    EXPECT_EQ(tail == cleared, c.plain) << run.screen;
  }
}

TEST(TerminalPty, ScreenAndKeysInTheLocalesCharacterSet) {
  // The locales need not be installed: their names tell the sets.
  struct {
    const char* locale;
    std::string greeting;  // "Привет" as the terminal gets it
    std::string typed;
    std::vector<std::string> codes;
  } cases[] = {
      {"C.UTF-8", U8(u8"Привет"), "\xD0\x96", {"134"}},
      // Ё, ж, and Alt with а: the key under it, F.
      {"ru_RU.KOI8-R", "\xF0\xD2\xC9\xD7\xC5\xD4", "\xB3\xD6\x1b\xC1", {"240", "166", "1033"}},
      // Two CP866 letters, ╨ and Ц, that would make one UTF-8 character.
      {"ru_RU.CP866", "\x8F\xE0\xA8\xA2\xA5\xE2", "\xD0\x96", {"208", "150"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    demo_locale = c.locale;
    ptytest::Run run;
    ASSERT_TRUE(run.start(demo_child));
    auto on_line = [&](const std::string&) {
      if (run.lines.size() == 1) run.type(c.typed);
      if (run.lines.size() == 1 + c.codes.size()) run.type("\x1b");
    };
    bool ended = false;
    for (long deadline = now_ms() + 10000; !ended && now_ms() < deadline;) ended = !run.pump(100, on_line);
    int status = run.finish(!ended);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::vector<std::string> want = c.codes;
    want.push_back("27");
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines[0].rfind("ready ", 0), 0u);
    EXPECT_EQ(std::vector<std::string>(run.lines.begin() + 1, run.lines.end()), want);
    EXPECT_NE(run.screen.find(c.greeting), std::string::npos);
  }
}

TEST(TerminalPty, DrawsOnlyWhatChangedAndReadsKeys) {
  ptytest::Run run;
  ASSERT_TRUE(run.start(child));
  // What to type after each line the child reports.
  auto on_line = [&](const std::string&) {
    switch (run.lines.size()) {
      case 1: run.type("\x1b[21~"); break;
      case 2: run.type("\x1b"); break;
      case 3:
        run.type("\xD0");
        usleep(10000);
        run.type("\x96");
        break;
      case 6: run.type("a"); break;
    }
  };
  for (long deadline = now_ms() + 10000; now_ms() < deadline;)
    if (!run.pump(100, on_line)) break;
  int status = run.finish();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::vector<std::string>& lines = run.lines;
  const std::string& screen = run.screen;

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
