// A block form in a real terminal: formdemo runs the driver in a detached
// tmux session; keys go in with send-keys, the screen comes back with
// capture-pane and the table is read by the outside reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formtest.h"
#include "tmuxtest.h"

namespace {

using tmuxtest::u8s;

const char* kCustTable = "CODE,,C,4;NAME,,C,12;CITY,,C,10;SUMMA,,N,8,2;";
// Each FC column is the one before it plus that field's FL width and a blank: 0 + 4 + 1 = 5, 5 +
// 12 + 1 = 18, 18 + 10 + 1 = 29. The rows the tests expect depend on these numbers.
const char* kCust3 =
    "FN:CODE,NAME,CITY,SUMMA\nFL:4,12,10,8\nFD:4,12,10,8\nFT:C,C,C,N\nFP:0,0,0,2\n"
    "FS:3,3,3,3\nFC:0,5,18,29\nF0:00100\nBMB;3;1;\n";

struct Tmux : tmuxtest::Tmux {
  bool start(const std::string& formstring) {
    formtest::make_table("cust", kCustTable, {"0001|Ivanov|Moscow|100.50", "0002|Petrov|Kiev|20.00", "0003|Sidorov|Moscow|7.25"});
    formtest::make_form("cust", kCust3);
    // The single quotes keep the semicolons of a form string from ending the shell command, so
    // none of the quoted parts may hold a single quote itself. The sleep keeps the pane open once
    // formdemo ends.
    launch("cd '" + dir.path.string() + "' && '" FLAT_FORMDEMO "' '" + log + "' '" + formstring + "'; exec sleep 600");
    // Code 0003 is the last record, so once it shows the page is drawn and keys may go in.
    return wait_for([&] { return !logged().empty() && plain().find("0003") != std::string::npos; });
  }
  // Once this holds, logged()[1] exists and can be read.
  bool ended() {
    return wait_for([&] {
      std::vector<std::string> l = logged();
      return l.size() >= 2 && l[1].rfind("result ", 0) == 0;
    });
  }
};

TEST(FormTmux, TypingMovesAndWriteQuestion) {
  NEED_TMUX();
  Tmux t;
  ASSERT_TRUE(t.start("B:cust")) << t.plain();
  EXPECT_EQ(t.row(3), "0001 Ivanov       Moscow       100.50") << t.plain();
  EXPECT_EQ(t.row(0).rfind(u8s(u8" Просмотр/Корректировка "), 0), 0u) << t.plain();
  t.keys("Down Enter");
  t.text("X");
  ASSERT_TRUE(t.wait_text("Xetrov")) << t.plain();
  // Leaving a changed row asks first, as this form string has no NK; the Enter below accepts, and
  // the cursor goes on to record 3.
  t.keys("Down");
  ASSERT_TRUE(t.wait_text(u8s(u8"Записать ?"))) << t.plain();
  t.keys("Enter");
  ASSERT_TRUE(t.wait_gone(u8s(u8"Записать ?"))) << t.plain();
  EXPECT_EQ(t.row(4), "0002 Xetrov       Kiev          20.00") << t.plain();
  // Down past the last record opens a new line below it.
  t.keys("Down");
  ASSERT_TRUE(t.wait_text(u8s(u8"Это последняя запись !!!"))) << t.plain();
  ASSERT_TRUE(t.wait_text(u8s(u8"Ввод новой записи"))) << t.plain();
  // The new row is left untouched, so no fourth record is expected.
  t.keys("Escape");
  ASSERT_TRUE(t.ended()) << t.plain();
  EXPECT_EQ(t.logged()[1], "result 1");
  std::vector<std::string> want = {"0001|Ivanov|Moscow|100.50", "0002|Xetrov|Kiev|20.00", "0003|Sidorov|Moscow|7.25"};
  EXPECT_EQ(formtest::records(t.dir.file("cust.dbf")), want);
}

TEST(FormTmux, Query) {
  NEED_TMUX();
  Tmux t;
  ASSERT_TRUE(t.start("B:cust;NK")) << t.plain();
  t.keys("F8");
  ASSERT_TRUE(t.wait_text(u8s(u8"Ввод запроса"))) << t.plain();
  EXPECT_EQ(t.row(3), "") << t.plain();
  t.keys("Enter Enter");
  t.text("Kiev");
  t.keys("F8");
  ASSERT_TRUE(t.wait_text(u8s(u8"Выполнение запроса"))) << t.plain();
  EXPECT_EQ(t.row(3), "0002 Petrov       Kiev          20.00") << t.plain();
  EXPECT_EQ(t.row(4), "") << t.plain();
  // The cursor is still in CITY after the query, so Z overwrites the K of Kiev.
  t.text("Z");
  ASSERT_TRUE(t.wait_text("Ziev")) << t.plain();
  t.keys("Enter Escape");
  ASSERT_TRUE(t.ended()) << t.plain();
  EXPECT_EQ(t.logged()[1], "result 1");
  std::vector<std::string> want = {"0001|Ivanov|Moscow|100.50", "0002|Petrov|Ziev|20.00", "0003|Sidorov|Moscow|7.25"};
  EXPECT_EQ(formtest::records(t.dir.file("cust.dbf")), want);
}

// The key help of a query being executed in a form that asks before it
// writes is longer than the row once the key names stand in it: the row
// shows every item, the gaps shrunk.
TEST(FormTmux, LongHintLineIsFitted) {
  NEED_TMUX();
  Tmux t;
  ASSERT_TRUE(t.start("B:cust")) << t.plain();
  t.keys("F8");
  ASSERT_TRUE(t.wait_text(u8s(u8"Ввод запроса"))) << t.plain();
  t.keys("Enter Enter");
  t.text("Kiev");
  t.keys("F8");
  ASSERT_TRUE(t.wait_text(u8s(u8"Выполнение запроса"))) << t.plain();
  EXPECT_EQ(t.row(24), u8s(u8"F2-запись  F4-вставить  F6-снять запрос  F8-новый запрос  F9-удалить  ESC-выход"))
      << t.plain();
  t.keys("Escape");
  ASSERT_TRUE(t.ended()) << t.plain();
}

}  // namespace
