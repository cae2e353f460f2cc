#pragma once
// A program of ours in a real terminal: it runs in a detached tmux session
// of its own (an 80x25 window, a server on its own socket, killed at the
// end); the screen is read back with capture-pane, keys go in with
// send-keys.
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "testutil.h"

namespace tmuxtest {

inline bool have_tmux() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

#define NEED_TMUX() \
  if (!tmuxtest::have_tmux()) GTEST_SKIP() << "tmux is not installed"

inline long now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000;
}

// UTF-8 text, as the terminal shows it (ordinary literals are CP866).
inline std::string u8s(const char8_t* s) { return reinterpret_cast<const char*>(s); }

struct Tmux {
  testutil::TempDir dir;
  std::string sock;
  std::string log = dir.file("demo.log");  // what the program writes down

  Tmux() {
    static int serial = 0;
    sock = "flattest-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
  }
  ~Tmux() { tmux("kill-server"); }

  std::string tmux(const std::string& args) {
    return testutil::run("env -u TMUX LANG=C.UTF-8 LC_ALL=C.UTF-8 tmux -L " + sock + " -f /dev/null " + args +
                         " 2>/dev/null");
  }
  // Runs a shell command line in the session's window; option, when
  // given, is a tmux option set for every window first ("name value").
  void launch(const std::string& command, const std::string& option = "") {
    tmux((option.empty() ? "" : "set -g " + option + " \\; ") + "new-session -d -x 80 -y 25 -s demo \"" + command + "\"");
  }

  std::string plain() { return tmux("capture-pane -p -t demo"); }
  std::string screen() { return tmux("capture-pane -p -e -t demo"); }  // with colours
  std::vector<std::string> rows(bool colours = false) {
    std::vector<std::string> v;
    std::istringstream in(colours ? screen() : plain());
    for (std::string line; std::getline(in, line);) v.push_back(line);
    return v;
  }
  std::string row(int r, bool colours = false) {
    std::vector<std::string> v = rows(colours);
    return r < static_cast<int>(v.size()) ? v[r] : std::string();
  }
  std::string cursor() { return tmux("display-message -p -t demo '#{cursor_x},#{cursor_y}'"); }
  std::string title() { return tmux("display-message -p -t demo '#{pane_title}'"); }
  void keys(const std::string& names) { tmux("send-keys -t demo " + names); }
  void text(const std::string& s) { tmux("send-keys -t demo -l '" + s + "'"); }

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
  bool wait_gone(const std::string& s) {
    return wait_for([&] { return plain().find(s) == std::string::npos; });
  }
};

}  // namespace tmuxtest
