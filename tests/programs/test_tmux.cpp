// The programs in a real terminal: the progress window and the closing
// message on the screen, the terminal as it was afterwards, also with the
// output sent to a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "progtest.h"
#include "tmuxtest.h"

namespace {

using tmuxtest::u8s;

}  // namespace

TEST(ProgramsTmux, TransferShowsProgressAndClosingMessageThenRestores) {
  NEED_TMUX();
  struct Case {
    std::string command, title, message, made;
    std::size_t size;  // of the file made
  } cases[] = {
      {"'" FLAT_FLATOUT "' c.dbf", u8s(u8" Выгрузка Dbf "), u8s(u8"Выгружено 0000048 записей."), "c.txt", 48 * 56},
      {"'" FLAT_FLATOUT "' c.dbf >out.log", u8s(u8" Выгрузка Dbf "), u8s(u8"Выгружено 0000048 записей."), "c.txt",
       48 * 56},
      {"'" FLAT_FLATIN "' l.txt", u8s(u8" Загрузка Dbf "), u8s(u8"Загружено 0000003 записей."), "l.dbf",
       (32 + 34) + 3 * 9 + 1},
  };
  std::string bar;
  for (int i = 0; i < 60; i++) bar += u8s(u8"█");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    tmuxtest::Tmux t;
    std::filesystem::copy_file(testutil::fixture("clients.dbf"), t.dir.file("c.dbf"));
    testutil::spit(t.dir.file("l.txt"), "abc\r\ndef\r\nghi\r\n");
    progtest::make_description("opsdbf.dbf", "NAME|C|8|0\n");
    t.launch("cd " + t.dir.path.string() + " && echo BEFORE && " + c.command + "; echo rc=\\$?; exec sleep 600");
    // The field-list form first: its heading, titles and key help; F10 accepts.
    ASSERT_TRUE(t.wait_text(u8s(u8"Описание"))) << t.plain();
    EXPECT_NE(t.row(4).find(u8s(u8"Имя поля Тип Длина Дес.знаков")), std::string::npos) << t.plain();
    EXPECT_NE(t.row(24).find(u8s(u8"вставить")), std::string::npos) << t.plain();
    t.keys("F10");
    ASSERT_TRUE(t.wait_text(c.message)) << t.plain();
    EXPECT_EQ(t.plain().find("BEFORE"), std::string::npos) << t.plain();
    EXPECT_NE(t.row(7).find(c.title), std::string::npos) << t.plain();
    EXPECT_NE(t.row(8).find(u8s(u8"│   ") + bar + u8s(u8"  │")), std::string::npos) << t.plain();
    EXPECT_NE(t.row(11).find(u8s(u8"Сделано !")), std::string::npos) << t.plain();
    EXPECT_NE(t.row(23).find(u8s(u8"Для продолжения работы нажмите любую клавишу...")), std::string::npos)
        << t.plain();
    t.keys("Space");
    ASSERT_TRUE(t.wait_text("rc=0")) << t.plain();
    EXPECT_EQ(t.row(0), "BEFORE") << t.plain();
    EXPECT_EQ(t.plain().find(u8s(u8"Сделано")), std::string::npos) << t.plain();
    EXPECT_EQ(t.tmux("display-message -p -t demo '#{alternate_on}'"), "0\n");
    if (c.command.find("out.log") != std::string::npos) {
      EXPECT_EQ(testutil::slurp(t.dir.file("out.log")), "");
    }
    EXPECT_EQ(testutil::slurp(t.dir.file(c.made)).size(), c.size);
  }
}

// A description kept from another table: the form opens with the whole
// notice on the status line; one with more fields than the table is
// refused at F10, and at a terminal that ends with status 0.
TEST(ProgramsTmux, DescriptionOfAnotherTable) {
  NEED_TMUX();
  tmuxtest::Tmux t;
  std::filesystem::copy_file(testutil::fixture("clients.dbf"), t.dir.file("c.dbf"));
  progtest::make_description("flatout.dbf", "A|C|1|0\nB|C|1|0\nC|C|1|0\nD|C|1|0\nE|C|1|0\nF|C|1|0\n");
  t.launch("cd " + t.dir.path.string() + " && '" FLAT_FLATOUT "' c.dbf; echo rc=\\$?; exec sleep 600");
  ASSERT_TRUE(t.wait_text(u8s(u8"Описание"))) << t.plain();
  EXPECT_EQ(t.row(23), u8s(u8"Описание flatout.dbf - не от этой таблицы; удалите его, чтобы начать заново"))
      << t.plain();
  t.keys("F10");
  ASSERT_TRUE(t.wait_text("rc=")) << t.plain();
  EXPECT_NE(t.plain().find(u8s(u8"в описании 6 полей, а в таблице 5")), std::string::npos) << t.plain();
  EXPECT_NE(t.plain().find("rc=0"), std::string::npos) << t.plain();
  EXPECT_FALSE(std::filesystem::exists(t.dir.file("c.txt"))) << t.plain();
}

// A terminal smaller than 80x20 shows a notice instead of the form, and
// the notice says how to leave: Ctrl+C ends the run and gives the
// terminal back.
TEST(ProgramsTmux, SmallTerminalSaysHowToLeave) {
  NEED_TMUX();
  tmuxtest::Tmux t;
  std::filesystem::copy_file(testutil::fixture("clients.dbf"), t.dir.file("c.dbf"));
  // The shell ignores the Ctrl+C meant for the program, to tell its status.
  t.launch("trap : INT; cd " + t.dir.path.string() + " && echo BEFORE && '" FLAT_FLATOUT
           "' c.dbf; echo rc=\\$?; exec sleep 600");
  ASSERT_TRUE(t.wait_text(u8s(u8"Описание"))) << t.plain();
  t.tmux("resize-window -t demo -x 60 -y 15");
  ASSERT_TRUE(t.wait_text(u8s(u8"Нужен экран не меньше 80x20 (сейчас 60x15)"))) << t.plain();
  EXPECT_NE(t.plain().find(u8s(u8"Ctrl+C - выход")), std::string::npos) << t.plain();
  t.keys("C-c");
  ASSERT_TRUE(t.wait_text("rc=130")) << t.plain();
  EXPECT_EQ(t.tmux("display-message -p -t demo '#{alternate_on}'"), "0\n");
  EXPECT_NE(t.plain().find("BEFORE"), std::string::npos) << t.plain();
  EXPECT_FALSE(std::filesystem::exists(t.dir.file("c.txt")));
}
