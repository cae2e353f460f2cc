// The calendar and the calculator in a real terminal: popupdemo runs in a
// detached tmux session of its own; the screen is read back with
// capture-pane and the keys go in with send-keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tmuxtest.h"

namespace {

using tmuxtest::u8s;

struct Tmux : tmuxtest::Tmux {
  bool start(const std::string& mode = "") {
    launch("'" FLAT_POPUPDEMO "' '" + log + "' " + mode + "; exec sleep 600");
    return wait_for([&] { return !logged().empty() && screen().find("24 ") != std::string::npos; });
  }
  bool wait_screen(const std::string& s) {
    return wait_for([&] { return screen() == s; });
  }
};

int count(const std::string& s, const std::string& what) {
  int n = 0;
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) n++;
  return n;
}

}  // namespace

TEST(PopupsTmux, CalendarAndCalculatorOverAScreen) {
  NEED_TMUX();
  Tmux t;
  ASSERT_TRUE(t.start()) << t.plain();
  std::string before = t.screen();
  std::string cursor = t.cursor();
  EXPECT_EQ(cursor, "22,5\n");

  // The calendar: three months with their weekdays, over the screen.
  t.keys("C-r");
  ASSERT_TRUE(t.wait_text(u8s(u8"Пн."))) << t.plain();
  EXPECT_EQ(count(t.row(13), u8s(u8"Пн.")), 3) << t.plain();
  EXPECT_EQ(count(t.row(19), u8s(u8"Вс.")), 3) << t.plain();
  EXPECT_EQ(count(t.row(11), u8s(u8"г.")), 3) << t.plain();
  EXPECT_NE(t.row(0).find(u8s(u8"00 Строка данных")), std::string::npos);
  t.keys("PageDown");
  t.keys("Down");
  t.keys("Escape");
  ASSERT_TRUE(t.wait_screen(before)) << t.plain();
  EXPECT_EQ(t.cursor(), cursor);

  // The calculator: an expression, its tape, Esc twice to leave.
  t.keys("C-k");
  ASSERT_TRUE(t.wait_text(u8s(u8"Tочность <F7> (.5) │"))) << t.plain();
  EXPECT_NE(t.row(24).find(u8s(u8"Перемещение")), std::string::npos) << t.plain();
  t.text("3*4+2");
  t.keys("Enter");
  ASSERT_TRUE(t.wait_text("+3*4+2=")) << t.plain();
  EXPECT_NE(t.row(19).find(" 14 "), std::string::npos) << t.plain();
  t.text("/4");
  t.keys("Enter");
  ASSERT_TRUE(t.wait_text("3.50000")) << t.plain();
  EXPECT_NE(t.row(17).find("14/4="), std::string::npos) << t.plain();
  t.keys("Up");
  ASSERT_TRUE(t.wait_for([&] { return t.row(17).find(u8s(u8"╔")) != std::string::npos; })) << t.plain();
  t.keys("Escape");  // "Сброс": result and tape cleared
  ASSERT_TRUE(t.wait_gone("3.50000")) << t.plain();
  EXPECT_EQ(t.plain().find("+3*4+2="), std::string::npos) << t.plain();
  t.keys("Escape");
  ASSERT_TRUE(t.wait_screen(before)) << t.plain();
  EXPECT_EQ(t.cursor(), cursor);

  // None of the pop-ups' keys reached the program.
  t.text("a");
  t.keys("F10");
  ASSERT_TRUE(t.wait_for([&] { return t.logged().size() >= 3; }));
  std::vector<std::string> log = t.logged();
  EXPECT_EQ(std::vector<std::string>(log.begin() + 1, log.end()),
            (std::vector<std::string>{"97", "1068"}));
}

TEST(PopupsTmux, FieldsUnderThePopups) {
  NEED_TMUX();
  Tmux t;
  ASSERT_TRUE(t.start("fields")) << t.plain();
  // A text longer than its window: the mark right of it.
  ASSERT_TRUE(t.wait_text(u8s(u8"Строка дли>"))) << t.plain();
  // (capture-pane drops the blanks that end a row)
  EXPECT_NE(t.row(0).find(u8s(u8"··· Замена")), std::string::npos) << t.plain();
  EXPECT_EQ(t.cursor(), "30,10\n");
  t.keys("End");
  ASSERT_TRUE(t.wait_text(u8s(u8"ннее окна.."))) << t.plain();
  EXPECT_EQ(t.cursor(), "39,10\n");
  // The number, normalised on entry, typed over.
  t.keys("Tab");
  ASSERT_TRUE(t.wait_text("   12.50")) << t.plain();
  EXPECT_EQ(t.cursor(), "30,12\n");
  // Insert pressed inside the calculator: the field's indicator says so.
  t.keys("C-k");
  ASSERT_TRUE(t.wait_text(u8s(u8"Tочность"))) << t.plain();
  t.keys("IC");
  t.keys("Escape");
  ASSERT_TRUE(t.wait_gone(u8s(u8"Tочность"))) << t.plain();
  EXPECT_NE(t.row(0).find(u8s(u8"··· Вставка")), std::string::npos) << t.plain();
  t.keys("IC");
  t.text("3.5");
  t.keys("Enter");
  ASSERT_TRUE(t.wait_for([&] { return t.logged().size() >= 3; })) << t.plain();
  EXPECT_NE(t.row(12).find(u8s(u8" закр    3.50на. ")), std::string::npos) << t.plain();
  t.keys("F10");
  ASSERT_TRUE(t.wait_for([&] { return t.logged().size() >= 4; })) << t.plain();
  std::vector<std::string> log = t.logged();
  EXPECT_EQ(log[2], "1 13 [    3.50]");
  EXPECT_EQ(log[3].substr(0, 8), "0 1068 [");
}
