// The dialogs in a real terminal: dialogdemo runs in a detached tmux
// session of its own; the screen is read back with capture-pane and the
// keys go in with send-keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tmuxtest.h"

namespace {

using tmuxtest::u8s;

struct Tmux : tmuxtest::Tmux {
  bool start() {
    launch("'" FLAT_DIALOGDEMO "' '" + log + "'; exec sleep 600");
    return wait_for([&] { return !logged().empty() && plain().find("24 ") != std::string::npos; });
  }
};

}  // namespace

TEST(DialogsTmux, MessageBoxQuestionAndStatusLine) {
  NEED_TMUX();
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
