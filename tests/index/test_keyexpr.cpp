// Key expressions: fields, leading parts, numbers, the application's
// parts, letter case.
#include "ixtest.h"

using namespace ixtest;

namespace {

struct KeyExpr : IndexTest {};

int user_calls = 0;
int userkey(const char* text, Dstr* out) {
  user_calls++;
  STRCPYV(out, "<", text, ">", nullptr);
  return 4;
}

}  // namespace

TEST_F(KeyExpr, FieldsJoinIntoOneKey) {
  make_table("T", {{"NAME", 'C', 20}, {"CITY", 'C', 15}}, {{"Иванов", "Тула"}});
  Dbfuse("T", "T", "NAME+CITY", 0);
  EXPECT_EQ(std::string(Ntxkey()), pad("Иванов", 20) + pad("Тула", 15));
  Dbf_close(nullptr);
  Walk w = walk_file("T.ntx");
  EXPECT_EQ(w.keysize, 35);
  EXPECT_EQ(w.entries, (std::vector<Entry>{{pad("Иванов", 20) + pad("Тула", 15), 1}}));
}

TEST_F(KeyExpr, NumbersAreRightAlignedWithZeros) {
  make_table("T", {{"SUM", 'N', 7}}, {{"   12.5"}, {"     10"}, {"      9"}, {"   -2.5"}, {"   -1.5"}, {"    0.5"}});
  Dbfuse("T", "T", "SUM", 0);
  Ntxtop();
  EXPECT_EQ(std::string(Ntxkey()), "000-1.5");
  // 9 before 10; negatives do not sort by value: -1.5, -2.5, then 0.5.
  EXPECT_EQ(walk_numbers(), (std::vector<int>{5, 4, 6, 3, 2, 1}));
  Dbfgoto(1);
  EXPECT_EQ(std::string(Ntxkey()), "00012.5");
  Dbf_close(nullptr);
}

TEST_F(KeyExpr, LeadingPartOfAField) {
  make_table("T", {{"NAME", 'C', 10}, {"N", 'N', 5}}, {{"Иванов", "  123"}, {"Петров", "   45"}});
  Dbfuse("T", "T", "@3NAME+@4N", 0);
  Ntxtop();
  // A numeric field is zero-filled before it is cut, on every path.
  EXPECT_EQ(std::string(Ntxkey()), "Ива0012");
  Dbf_close(nullptr);
  expect_index("T.ntx", {{"Ива0012", 1}, {"Пет0004", 2}}, true);
}

TEST_F(KeyExpr, LowerCaseNamesFindTheFields) {
  make_table("T", {{"NAME", 'C', 6}}, {{"b"}, {"a"}});
  Dbfuse("T", "T", "name", 0);
  EXPECT_EQ(walk_numbers(), (std::vector<int>{2, 1}));
  Dbf_close(nullptr);
  // Opening with the expression in other case does not rebuild.
  std::string before = slurp("T.ntx");
  Dbfuse("T", "T", "NAME", 0);
  Dbf_close(nullptr);
  EXPECT_EQ(slurp("T.ntx"), before);
}

TEST_F(KeyExpr, ApplicationPartsAddWhatTheRoutineGives) {
  make_table("T", {{"NAME", 'C', 4}}, {{"b"}, {"a"}});
  // The library's own routine adds nothing, to the key or its size.
  Dbfuse("T", "T", "NAME+#X", 0);
  EXPECT_EQ(walk_file("T.ntx").keysize, 0 + 4);
  Dbf_close(nullptr);
  Ntxuserkey = userkey;
  user_calls = 0;
  Dbfuse("T", "U", "#ab+NAME", 0);
  Ntxtop();
  EXPECT_EQ(std::string(Ntxkey()), "<ab>a   ");
  EXPECT_GT(user_calls, 2);
  Dbf_close(nullptr);
  Ntxuserkey = Ntxnokey;
  expect_index("U.ntx", {{"<ab>a   ", 2}, {"<ab>b   ", 1}}, true);
}

TEST_F(KeyExpr, MissingFieldEndsTheRun) {
  make_table("T", {{"NAME", 'C', 4}}, {{"b"}});
  auto r = capture_exit([] { Dbfuse("T", "T", "NAME+CITY", 0); });
  EXPECT_NE(r.status, 200);
  EXPECT_NE(r.out.find("CITY"), std::string::npos) << r.out;
  EXPECT_FALSE(std::filesystem::exists("T.ntx"));
}
