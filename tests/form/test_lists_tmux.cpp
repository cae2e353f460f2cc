// The reference books in a real terminal: listdemo's card under tmux, the
// letter search typed as UTF-8 the way a terminal sends it.
#include <gtest/gtest.h>

#include <string>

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
