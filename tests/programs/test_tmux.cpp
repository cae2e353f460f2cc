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

TEST(ProgramsTmux, ExportShowsProgressAndClosingMessageThenRestores) {
  PROGRAMS_ONCE();
  NEED_TMUX();
  for (std::string redirect : {"", " >out.log"}) {
    SCOPED_TRACE(redirect);
    tmuxtest::Tmux t;
    std::filesystem::copy_file(testutil::fixture("clients.dbf"), t.dir.file("c.dbf"));
    t.launch("cd " + t.dir.path.string() + " && echo BEFORE && '" FLAT_FLATOUT "' c.dbf" + redirect +
             "; echo rc=$?; exec sleep 600");
    ASSERT_TRUE(t.wait_text(u8s(u8"Выгружено 0000048 записей."))) << t.plain();
    EXPECT_EQ(t.plain().find("BEFORE"), std::string::npos) << t.plain();
    EXPECT_NE(t.row(7).find(u8s(u8" Выгрузка Dbf ")), std::string::npos) << t.plain();
    std::string bar;
    for (int i = 0; i < 60; i++) bar += u8s(u8"█");
    EXPECT_NE(t.row(8).find(u8s(u8"│   ") + bar + u8s(u8"  │")), std::string::npos) << t.plain();
    EXPECT_NE(t.row(11).find(u8s(u8"Сделано !")), std::string::npos) << t.plain();
    EXPECT_NE(t.row(23).find(u8s(u8"Для продолжения работы нажмите любую клавишу...")), std::string::npos)
        << t.plain();
    t.keys("Space");
    ASSERT_TRUE(t.wait_text("rc=0")) << t.plain();
    EXPECT_EQ(t.row(0), "BEFORE") << t.plain();
    EXPECT_EQ(t.plain().find(u8s(u8"Сделано")), std::string::npos) << t.plain();
    EXPECT_EQ(t.tmux("display-message -p -t demo '#{alternate_on}'"), "0\n");
    if (!redirect.empty()) {
      EXPECT_EQ(testutil::slurp(t.dir.file("out.log")), "");
    }
    EXPECT_EQ(testutil::slurp(t.dir.file("c.txt")).size(), 48u * 56u);
  }
}
