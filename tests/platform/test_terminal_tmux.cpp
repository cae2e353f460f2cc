// The terminal back end in a real terminal: termdemo runs in a detached
// tmux session; the screen is read back with capture-pane and the keys
// go in with send-keys.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <string>
#include <vector>

#include "tmuxtest.h"
#include "u8.h"

namespace {

struct Tmux : tmuxtest::Tmux {
  // Starts termdemo under a shell that reports how it ended and how the
  // terminal was left, then waits until the demo has drawn its screen.
  // env goes before the demo's command ("TERM=linux"); option is a tmux
  // option for the window.
  bool start(const std::string& env = "", const std::string& option = "") {
    std::string script = dir.file("run.sh");
    std::ofstream(script) << "trap : INT\n"
                             "echo BEFORE\n"
                          << env << " '" FLAT_TERMDEMO "' '" << log << "' 2>'" << dir.file("stderr.log") << "'\n"
                             "echo \"AFTER $?\"\n"
                             "stty -a | tr ' ;' '\\n\\n' | grep -x -e icanon -e -icanon -e echo -e -echo | tr '\\n' ' '\n"
                             "echo\n"
                             "exec sleep 600\n";
    launch("sh " + script, option);
    return wait_for([&] {
      return demo_pid() > 0 && plain().find(U8(u8"Привет, мир! Ёлки-палки")) != std::string::npos;
    });
  }

  // The log: "ready <pid>", then one key code a line.
  std::vector<int> codes() {
    std::vector<int> v;
    for (const std::string& s : logged())
      if (!s.empty() && s[0] != 'r') v.push_back(std::stoi(s));
    return v;
  }
  pid_t demo_pid() {
    std::vector<std::string> v = logged();
    return v.empty() || v[0].size() < 7 ? 0 : std::stoi(v[0].substr(6));
  }
  bool wait_codes(std::size_t n) { return wait_for([&] { return codes().size() >= n; }); }
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// What the shell sees once the demo has ended: its own screen back, the
// exit status, and the line discipline as it was.
void expect_restored(Tmux& t, const std::string& status) {
  ASSERT_TRUE(t.wait_text("AFTER " + status)) << t.plain();
  std::string s = t.plain();
  EXPECT_NE(s.find("BEFORE"), std::string::npos) << s;
  EXPECT_EQ(s.find(U8(u8"╔")), std::string::npos) << "still on the alternate screen:\n" << s;
  EXPECT_TRUE(t.wait_text("icanon echo")) << t.plain();
}

}  // namespace

TEST(TerminalTmux, DrawsTheScreenAndDecodesKeys) {
  NEED_TMUX();
  Tmux t;
  ASSERT_TRUE(t.start()) << t.plain();
  std::vector<std::string> rows = t.rows();
  ASSERT_GE(rows.size(), 25u);
  std::string top = std::string(10, ' ') + U8(u8"╔");
  for (int i = 0; i < 38; i++) top += U8(u8"═");
  top += U8(u8"╗");
  EXPECT_EQ(rows[2], top);
  EXPECT_EQ(rows[4].substr(0, 15), std::string(10, ' ') + U8(u8"║  "));
  EXPECT_EQ(rows[8].substr(0, 10 + 3), std::string(10, ' ') + U8(u8"╚"));
  // Codes 1 and 2 show as their pictures.
  std::string last = std::string("\xE2\x98\xBA\xE2\x98\xBB") + U8(u8" ░▒▓█ №");
  EXPECT_EQ(rows[24].substr(0, rows[24].find_last_not_of(' ') + 1), last);
  // Bright white on blue for the box, yellow for the greeting.
  std::string colours = t.screen();
  EXPECT_NE(colours.find("\x1b[97m\x1b[44m" + U8(u8"╔")), std::string::npos) << colours;
  EXPECT_NE(colours.find("\x1b[93m" + U8(u8"Привет")), std::string::npos) << colours;

  t.keys("F10 S-F9 C-NPage M-F10");
  t.keys("-l '" + U8(u8"ж") + "'");
  ASSERT_TRUE(t.wait_codes(5));
  EXPECT_EQ(t.codes(), (std::vector<int>{1068, 1092, 1118, 1113, 166}));
  EXPECT_TRUE(t.wait_text(U8(u8"Клавиша: 166"))) << t.plain();

  t.keys("F1 F12 Home End IC DC PPage BTab C-Left C-Up M-1 C-F1 S-F1 M-F12 Tab Enter BSpace M-a C-a "
         "C-Home C-End S-F11 C-F12 M-Up");
  std::vector<int> more = {1059, 1134, 1071, 1079, 1082, 1083, 1073, 1015, 1115, 1141, 1120, 1094,
                           1084, 1140, 9,    13,   8,    1030, 1,    1119, 1117, 1135, 1138, 1152};
  ASSERT_TRUE(t.wait_codes(5 + more.size()));
  std::vector<int> got = t.codes();
  EXPECT_EQ(std::vector<int>(got.begin() + 5, got.end()), more);

  t.keys("Escape");  // a lone Esc, told from a sequence by the short wait
  expect_restored(t, "0");
  EXPECT_EQ(t.codes().back(), 27);
}

TEST(TerminalTmux, SignalsRestoreTheTerminal) {
  NEED_TMUX();
  {
    Tmux t;
    ASSERT_TRUE(t.start()) << t.plain();
    pid_t pid = t.demo_pid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    expect_restored(t, "143");
  }
  {
    // A crash gives the terminal back before the process dies of it.
    Tmux t;
    ASSERT_TRUE(t.start()) << t.plain();
    pid_t pid = t.demo_pid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGSEGV), 0);
    // 139 from the default action; a sanitizer build reports the signal
    // and exits with a status of its own.
    expect_restored(t, kSanitized ? "" : "139");
  }
  {
    Tmux t;
    ASSERT_TRUE(t.start()) << t.plain();
    t.keys("C-c");  // Ctrl+C interrupts
    expect_restored(t, "130");
  }
  {
    // Stopped from outside: the shell's screen while stopped, ours again
    // after it goes on.
    Tmux t;
    ASSERT_TRUE(t.start()) << t.plain();
    pid_t pid = t.demo_pid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGTSTP), 0);
    EXPECT_TRUE(t.wait_for([&] {
      std::string s = t.plain();
      return s.find("BEFORE") != std::string::npos && s.find(U8(u8"╔")) == std::string::npos;
    })) << t.plain();
    ASSERT_EQ(kill(pid, SIGCONT), 0);
    EXPECT_TRUE(t.wait_text(U8(u8"Привет, мир! Ёлки-палки"))) << t.plain();
    EXPECT_TRUE(t.wait_for([&] { return t.tmux("display -p -t demo '#{cursor_flag} #{cursor_x} #{cursor_y}'") == "1 13 6\n"; }));
    t.keys("F3");
    ASSERT_TRUE(t.wait_codes(1));
    EXPECT_EQ(t.codes()[0], 1061);
  }
}

TEST(TerminalTmux, TooSmallTerminalShowsANoticeAndKeysWait) {
  NEED_TMUX();
  Tmux t;
  ASSERT_TRUE(t.start()) << t.plain();
  t.tmux("resize-window -t demo -x 70 -y 20");
  EXPECT_TRUE(t.wait_text(U8(u8"Нужен экран не меньше 80x20 (сейчас 70x20)"))) << t.plain();
  EXPECT_EQ(t.plain().find(U8(u8"Привет")), std::string::npos);
  // A key typed while the screen cannot be seen is kept, not acted on.
  t.keys("F5");
  t.tmux("resize-window -t demo -x 80 -y 19");
  EXPECT_TRUE(t.wait_text(U8(u8"(сейчас 80x19)"))) << t.plain();
  usleep(300000);
  EXPECT_TRUE(t.codes().empty());
  t.tmux("resize-window -t demo -x 100 -y 30");  // larger: drawn at the top left
  EXPECT_TRUE(t.wait_text(U8(u8"Привет, мир! Ёлки-палки"))) << t.plain();
  std::vector<std::string> rows = t.rows();
  ASSERT_GE(rows.size(), 25u);
  EXPECT_EQ(rows[4].find(U8(u8"║  Привет")), 10u);
  EXPECT_EQ(t.plain().find(U8(u8"Нужен")), std::string::npos);
  t.keys("F2");
  ASSERT_TRUE(t.wait_codes(2));
  EXPECT_EQ(t.codes(), (std::vector<int>{1063, 1060}));
}

TEST(TerminalTmux, FewerRowsShowAViewAndTheTopRowsInTheTitle) {
  NEED_TMUX();
  Tmux t;
  ASSERT_TRUE(t.start()) << t.plain();
  const std::string users = t.title();
  const std::string first = U8(u8"Проверка терминала  Замена");
  const std::string greeting = U8(u8"Привет, мир! Ёлки-палки");
  auto trimmed = [&](int r) {
    std::string s = t.row(r);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  };
  struct {
    int rows;
    const char* keys;  // typed first
    int greeting_row;  // where the greeting is on the terminal
    std::string last_row, cursor, title;
  } cases[] = {
      // The bottom rows: screen rows 2..24, the cursor's row 6 among them.
      {23, "", 2, U8(u8"☺☻ ░▒▓█ №"), "13,4\n", first + "\n"},
      {20, "", -1, U8(u8"☺☻ ░▒▓█ №"), "13,1\n", first + " | " + greeting + "\n"},
      // The cursor moves above them: the view follows it, from screen row 4.
      {20, "Up Up", 0, "", "13,0\n", first + "\n"},
      {25, "", 4, U8(u8"☺☻ ░▒▓█ №"), "13,4\n", users},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " " + c.keys);
    t.tmux("resize-window -t demo -x 80 -y " + std::to_string(c.rows));
    if (*c.keys) t.keys(c.keys);
    EXPECT_TRUE(t.wait_for([&] { return t.cursor() == c.cursor && t.title() == c.title; }))
        << t.cursor() << t.title() << t.plain();
    EXPECT_TRUE(t.wait_for([&] { return trimmed(c.rows - 1) == c.last_row; })) << t.plain();
    if (c.greeting_row >= 0) EXPECT_EQ(t.row(c.greeting_row).find(U8(u8"║  ") + greeting), 10u) << t.plain();
    else EXPECT_EQ(t.plain().find(greeting), std::string::npos) << t.plain();
  }
  t.keys("Escape");
  expect_restored(t, "0");
  EXPECT_EQ(t.title(), users);
}

TEST(TerminalTmux, GoesOnInRawModeAfterAStopAndFg) {
  NEED_TMUX();
  Tmux t;
  // An interactive shell with job control: it takes the terminal back,
  // in line mode, while the demo is stopped, and hands it over on fg.
  t.launch("env PS1='$ ' bash --norc --noprofile -i");
  ASSERT_TRUE(t.wait_text("$")) << t.plain();
  t.text("'" FLAT_TERMDEMO "' '" + t.log + "'");
  t.keys("Enter");
  ASSERT_TRUE(t.wait_for([&] { return t.demo_pid() > 0 && t.plain().find(U8(u8"Привет")) != std::string::npos; }))
      << t.plain();
  ASSERT_EQ(kill(t.demo_pid(), SIGSTOP), 0);
  ASSERT_TRUE(t.wait_text("Stopped")) << t.plain();
  t.text("fg");
  t.keys("Enter");
  // Painted again, over what the shell wrote, and keys come one by one.
  EXPECT_TRUE(t.wait_for([&] {
    std::string s = t.plain();
    return s.find(U8(u8"Привет, мир! Ёлки-палки")) != std::string::npos && s.find("Stopped") == std::string::npos;
  })) << t.plain();
  t.keys("F3");
  ASSERT_TRUE(t.wait_codes(1)) << t.plain();
  EXPECT_EQ(t.codes()[0], 1061);
  EXPECT_TRUE(t.wait_for([&] { return t.cursor() == "13,6\n"; })) << t.cursor();
}

TEST(TerminalTmux, WithoutAnAlternateScreenExitClearsIt) {
  NEED_TMUX();
  Tmux t;
  ASSERT_TRUE(t.start("TERM=linux", "alternate-screen off")) << t.plain();
  t.keys("Escape");
  // The shell goes on at the bottom: its two lines scroll the last row up.
  EXPECT_TRUE(t.wait_for([&] { return t.row(22) == "AFTER 0" && t.row(23).find("icanon") == 0; })) << t.plain();
  EXPECT_EQ(t.plain().find(U8(u8"═")), std::string::npos) << "the last screen stayed:\n" << t.plain();
}
