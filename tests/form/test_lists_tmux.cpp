// The reference books in a real terminal: listdemo's card under tmux, the
// letter search typed as UTF-8 the way a terminal sends it.
#include <gtest/gtest.h>

#include <string>

#include "form/reftable.h"
#include "formtest.h"
#include "tmuxtest.h"

namespace {

using tmuxtest::u8s;

struct Tmux : tmuxtest::Tmux {
  bool start() {
    launch("cd '" + dir.path.string() + "' && '" FLAT_LISTDEMO "' '" + log + "'; exec sleep 600");
    return wait_for([&] { return !logged().empty() && plain().find(u8s(u8"Карточка")) != std::string::npos; });
  }
  bool logged_lines(std::size_t n) {
    return wait_for([&] { return logged().size() >= n; });
  }
};

}  // namespace

TEST(ListsTmux, LetterSearchAndChoice) {
  NEED_TMUX();
  Tmux t;
  ASSERT_TRUE(t.start()) << t.plain();
  std::string card = t.plain();

  // F4: the list by name; и seeks И, which ИВАНЕНКО 010 begins.
  t.keys("F4");
  ASSERT_TRUE(t.wait_text(u8s(u8"ENTER-выбор"))) << t.plain();
  EXPECT_NE(t.row(4).find(u8s(u8"│Абрамов 001")), std::string::npos) << t.plain();
  t.text(u8s(u8"и"));
  ASSERT_TRUE(t.wait_for([&] { return t.row(4).find(u8s(u8"│ИВАНЕНКО 010")) != std::string::npos; })) << t.plain();
  EXPECT_NE(t.row(5).find(u8s(u8"ИВАНЕНКО 020")), std::string::npos) << t.plain();
  // A letter no name begins with: the message, and the list stays.
  t.text(u8s(u8"щ"));
  ASSERT_TRUE(t.wait_text(u8s(u8"Нет записей !!!"))) << t.plain();
  EXPECT_NE(t.row(4).find(u8s(u8"│ИВАНЕНКО 010")), std::string::npos) << t.plain();
  t.keys("Down");
  ASSERT_TRUE(t.wait_gone(u8s(u8"Нет записей !!!"))) << t.plain();
  t.keys("Enter");
  ASSERT_TRUE(t.logged_lines(2));
  EXPECT_EQ(t.logged()[1], u8s(u8"spravn 0020|                    |    20"));
  // The card is back as it was, with the chosen values painted.
  ASSERT_TRUE(t.wait_gone(u8s(u8"ENTER-выбор"))) << t.plain();
  EXPECT_NE(t.row(4).find("0020"), std::string::npos) << t.plain();
  EXPECT_EQ(t.row(10), std::string()) << t.plain();
  t.keys("Escape");
}

TEST(ListsTmux, NumberedListFromTheCard) {
  NEED_TMUX();
  Tmux t;
  ASSERT_TRUE(t.start()) << t.plain();

  // F3 with an empty card: the numbered list from the top, with headers.
  t.keys("F3");
  ASSERT_TRUE(t.wait_text(u8s(u8"Справочник"))) << t.plain();
  EXPECT_NE(t.row(4).find(u8s(u8"Номер Название")), std::string::npos) << t.plain();
  EXPECT_NE(t.row(6).find(u8s(u8"│   1  Абрамов 001          0001")), std::string::npos) << t.plain();
  // Sixteen rows (the headers add two); a page on starts at the last row's.
  t.keys("PageDown");
  ASSERT_TRUE(t.wait_text(u8s(u8"│  16  Абрамов 151"))) << t.plain();
  t.keys("Down Enter");
  ASSERT_TRUE(t.logged_lines(2));
  EXPECT_EQ(t.logged()[1], u8s(u8"sprav 0161|Абрамов 161         |      "));

  // F3 again: the list opens at the card's name, found by a scan.
  t.keys("F3");
  ASSERT_TRUE(t.wait_text(u8s(u8"Справочник"))) << t.plain();
  ASSERT_TRUE(t.wait_text(u8s(u8"│  17  Абрамов 161"))) << t.plain();
  t.keys("Escape");
  ASSERT_TRUE(t.logged_lines(3));
  EXPECT_EQ(t.logged()[2], u8s(u8"sprav 0161|Абрамов 161         |      "));
  t.keys("Escape");
}

// The form driver on a form whose code field opens a spravn list by its
// enter trigger in a new record: the letter typed as UTF-8 finds the name,
// Enter fills three fields, F2 writes the record.
TEST(ListsTmux, FormWithAReferenceBook) {
  NEED_TMUX();
  Tmux t;
  ASSERT_TRUE(reftable::make("ref", reftable::kDesc, reftable::records(300)));
  formtest::make_table("cust", "FCODE,,C,4;FNAME,,C,20;FNUM,,C,6", {});
  formtest::make_form("cust",
                      "FN:FCODE,FNAME,FNUM\nFT:C,C,C\nFL:4,20,6\nFD:4,20,6\nFP:0,0,0\nFS:3,3,3\nFC:0,5,26\n"
                      "FF:spravn ref*refname*NAME 5 30 20 75 NAME+CODE FNUM FCODE=CODE;FNAME=NAME,,\n"
                      "FB:0111\nFE:0111\nFW:0111\nBMB;1;1;\n");
  t.launch("cd '" + t.dir.path.string() + "' && '" FLAT_FORMDEMO "' '" + t.log + "' 'B:cust;NK'; exec sleep 600");
  ASSERT_TRUE(t.wait_text(u8s(u8"ENTER-выбор"))) << t.plain();
  t.text(u8s(u8"и"));
  ASSERT_TRUE(t.wait_for([&] { return t.row(6).find(u8s(u8"│ИВАНЕНКО 010")) != std::string::npos; })) << t.plain();
  t.keys("Down Enter");
  ASSERT_TRUE(t.wait_gone(u8s(u8"ENTER-выбор"))) << t.plain();
  EXPECT_NE(t.row(3).find(u8s(u8"0020 ИВАНЕНКО 020             20")), std::string::npos) << t.plain();
  t.keys("F2");
  // The next new record opens the list again; Esc there, then Esc ends.
  ASSERT_TRUE(t.wait_text(u8s(u8"ENTER-выбор"))) << t.plain();
  t.keys("Escape");
  ASSERT_TRUE(t.wait_gone(u8s(u8"ENTER-выбор"))) << t.plain();
  t.keys("Escape");
  ASSERT_TRUE(t.wait_for([&] { return t.logged().size() >= 2; })) << t.plain();
  EXPECT_EQ(formtest::records(t.dir.file("cust.dbf")), (std::vector<std::string>{"0020|ИВАНЕНКО 020|20"}))
      << t.plain();
}
