// The dialogs in a real terminal: dialogdemo runs in a detached tmux
// session of its own; the screen is read back with capture-pane and the
// keys go in with send-keys.
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "testutil.h"

namespace {

// UTF-8 text, as the terminal shows it (ordinary literals here are CP866).
std::string u8s(const char8_t* s) { return reinterpret_cast<const char*>(s); }

long now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000;
}

bool have_tmux() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

struct Tmux {
  testutil::TempDir dir;
  std::string sock = "flatdialogs-" + std::to_string(getpid());
  std::string log = dir.file("dialogs.log");

  ~Tmux() { tmux("kill-server"); }

  std::string tmux(const std::string& args) {
    return testutil::run("env -u TMUX LANG=C.UTF-8 LC_ALL=C.UTF-8 tmux -L " + sock + " -f /dev/null " + args +
                         " 2>/dev/null");
  }
  bool start() {
    tmux("new-session -d -x 80 -y 25 -s demo \"'" FLAT_DIALOGDEMO "' '" + log + "'; exec sleep 600\"");
    return wait_for([&] { return !logged().empty() && plain().find("24 ") != std::string::npos; });
  }
  std::string screen() { return tmux("capture-pane -p -e -t demo"); }
  std::string plain() { return tmux("capture-pane -p -t demo"); }
  std::string row(int r, bool colours = false) {
    std::istringstream in(colours ? screen() : plain());
    std::string line;
    for (int i = 0; i <= r && std::getline(in, line); i++) {
    }
    return line;
  }
  void keys(const std::string& names) { tmux("send-keys -t demo " + names); }
  std::vector<std::string> logged() {
    std::vector<std::string> v;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) v.push_back(line);
    return v;
  }
  static bool wait_for(const std::function<bool()>& done, int ms = 10000) {
    long end = now_ms() + ms;
    while (!done()) {
      if (now_ms() > end) return false;
      usleep(20000);
    }
    return true;
  }
  bool wait_text(const std::string& s) {
    return wait_for([&] { return plain().find(s) != std::string::npos; });
  }
};

}  // namespace

TEST(DialogsTmux, MessageBoxQuestionAndStatusLine) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  Tmux t;
  ASSERT_TRUE(t.start()) << t.plain();
  std::string before = t.screen();

  // The message box: rows 10-12, columns 29-49, white frame and yellow text on blue.
  t.keys("x");
  ASSERT_TRUE(t.wait_text(u8s(u8"Сделано !"))) << t.plain();
  // 28 characters of the row, one dot, then the frame from column 29.
  EXPECT_EQ(t.row(10).rfind(u8s(u8"10 Строка данных под окнами ·╔═══════════════════╗·"), 0), 0u) << t.plain();
  EXPECT_NE(t.row(11).find(u8s(u8"║    Сделано !      ║")), std::string::npos) << t.plain();
  EXPECT_NE(t.row(11, true).find("\x1b[97m" + u8s(u8"║") + "\x1b[93m    " + u8s(u8"Сделано !")), std::string::npos)
      << t.row(11, true);

  // The question over the restored screen; Right and Enter choose "Нет".
  t.keys("x");
  ASSERT_TRUE(t.wait_text(u8s(u8"Записать ?"))) << t.plain();
  EXPECT_EQ(t.plain().find(u8s(u8"Сделано !")), std::string::npos) << t.plain();
  EXPECT_NE(t.row(7).find(u8s(u8"║    Вы изменили информацию и не сделали запись в базу !    ║")), std::string::npos)
      << t.plain();
  EXPECT_NE(t.row(9).find(u8s(u8"   Да      ") + u8s(u8"  Нет   ")), std::string::npos) << t.plain();
  EXPECT_NE(t.row(9, true).find("\x1b[47m" + u8s(u8"   Да   ")), std::string::npos) << t.row(9, true);
  t.keys("Right");
  ASSERT_TRUE(t.wait_for([&] { return t.row(9, true).find("\x1b[47m" + u8s(u8"  Нет   ")) != std::string::npos; }))
      << t.row(9, true);
  t.keys("Enter");
  ASSERT_TRUE(t.wait_for([&] { return t.logged().size() >= 2; }));
  EXPECT_EQ(t.logged()[1], "ask 2");

  // The status message and the hint line; the rest of the screen as it was.
  ASSERT_TRUE(t.wait_text(u8s(u8"Нет такого поля"))) << t.plain();
  ASSERT_TRUE(t.wait_text("ESC-")) << t.plain();
  EXPECT_EQ(t.row(23), u8s(u8"Нет такого поля")) << t.plain();
  EXPECT_NE(t.row(24).find(u8s(u8" F6-новая запись ")), std::string::npos) << t.plain();
  EXPECT_NE(t.row(24, true).find("\x1b[97m F8\x1b[37m-"), std::string::npos) << t.row(24, true);
  std::istringstream was(before), now(t.screen());
  std::string a, b;
  for (int r = 0; r < 23 && std::getline(was, a) && std::getline(now, b); r++) EXPECT_EQ(b, a) << "row " << r;
  t.keys("F10");
}
