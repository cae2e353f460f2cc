// Opening and closing indexes: the stamp, stale and foreign files, the
// chain of an area's indexes, and damaged files.
#include "index/format.h"
#include "ixtest.h"

using namespace ixtest;

namespace {

const char* const kNames[] = {"Петров", "Алексеев", "Сидоров", "Борисов", "Иванов", "Андреев", "Жуков"};

struct Open : IndexTest {
  void SetUp() override {
    IndexTest::SetUp();
    std::vector<std::vector<std::string>> recs;
    for (const char* n : kNames) recs.push_back({n});
    make_table("T", {{"NAME", 'C', 10}}, recs);
  }
  std::vector<int> order() {
    Dbfuse("T", "T", "NAME", 0);
    auto v = walk_numbers();
    Dbf_close(nullptr);
    return v;
  }
};

const std::vector<int> kOrder = {2, 6, 4, 7, 5, 1, 3};

// Swaps the record numbers of the first two keys of the root leaf: the
// file stays sound, but its order no longer matches the table.
void tamper(const std::string& path) {
  std::string b = slurp(path);
  std::uint32_t root = g32(b, 4);
  std::size_t e1 = root + g16(b, root + 2), e2 = root + g16(b, root + 4);
  std::string r1 = b.substr(e1 + 4, 4);
  b.replace(e1 + 4, 4, b.substr(e2 + 4, 4));
  b.replace(e2 + 4, 4, r1);
  spit(path, b);
}

void zero_stamp(const std::string& path) {
  std::string b = slurp(path);
  b.replace(279, 7, std::string(7, '\0'));
  spit(path, b);
}

}  // namespace

TEST_F(Open, ClosedInOrderIsTrusted) {
  EXPECT_EQ(order(), kOrder);
  mark("T.ntx");
  EXPECT_EQ(order(), kOrder);
  EXPECT_TRUE(marked("T.ntx"));  // not rebuilt
}

TEST_F(Open, StampIsZeroWhileOpen) {
  Dbfuse("T", "T", "NAME", 0);
  EXPECT_EQ(walk_file("T.ntx").stamp, std::string(7, '\0'));
  Dbf_close(nullptr);
  EXPECT_EQ(walk_file("T.ntx").stamp, std::string(reinterpret_cast<char*>(Dbfstamp), 7));
  EXPECT_NE(walk_file("T.ntx").stamp, std::string(7, '\0'));
}

TEST_F(Open, IndexLeftOpenIsRebuilt) {
  order();
  tamper("T.ntx");
  zero_stamp("T.ntx");
  EXPECT_EQ(order(), kOrder);
}

TEST_F(Open, TableChangedElsewhereRebuildsTheIndex) {
  order();
  tamper("T.ntx");
  std::string b = slurp("T.dbf");
  b[13] = static_cast<char>(b[13] + 1);  // another program's update stamp
  spit("T.dbf", b);
  EXPECT_EQ(order(), kOrder);
}

TEST_F(Open, OtherExpressionRebuildsTheIndex) {
  order();
  Dbfuse("T", "T", "@1NAME", 0);
  Dbf_close(nullptr);
  Walk w = walk_file("T.ntx");
  EXPECT_EQ(w.expr, "@1NAME");
  EXPECT_EQ(w.keysize, 1);
}

TEST_F(Open, ClosingANameNotOpenIsReported) {
  Dbfuse("T", "T", "NAME", 0);
  headless_keys({13});
  EXPECT_EQ(ntxclose("NOSUCH"), 1);
  EXPECT_NE(headless_text().find(reinterpret_cast<const char*>(u8"Нет индекса NOSUCH")), std::string::npos);
  headless_clear_keys();
  EXPECT_EQ(ntxclose("t"), 0);
  EXPECT_EQ(Curslot->first, nullptr);
}

TEST_F(Open, ClosingInAChainOfThree) {
  Dbfuse("T", "A*B*C", "NAME*NAME*NAME", 0);
  EXPECT_STREQ(Curslot->ctrl->name, "C");
  EXPECT_EQ(ntxclose("A"), 0);
  EXPECT_STREQ(Curslot->ctrl->name, "B");
  EXPECT_EQ(ntxclose("C"), 0);
  EXPECT_STREQ(Curslot->ctrl->name, "B");
  EXPECT_STREQ(Ntxexpr(), "NAME");
  EXPECT_EQ(ntxclose(nullptr), 0);
  EXPECT_EQ(Curslot->ctrl, nullptr);
  EXPECT_EQ(Ntxexpr(), nullptr);
}

TEST_F(Open, PlaceholderKeepsRecordOrder) {
  Dbfuse("T", "A*0", "NAME**", 0);
  EXPECT_STREQ(Curslot->ctrl->name, "Fikt_area");
  EXPECT_EQ(Ntxexpr(), nullptr);
  EXPECT_EQ(walk_numbers(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  Ntxselect("A");
  EXPECT_EQ(walk_numbers(), kOrder);
}

// Damage of every kind found on opening or in use: the index is rebuilt
// and works, the run goes on.
TEST_F(Open, DamagedFilesAreRebuilt) {
  damages = true;
  // More records, so that the tree has inner pages.
  std::vector<std::vector<std::string>> recs;
  for (int i = 0; i < 400; i++) recs.push_back({std::to_string((i * 7919) % 1000)});
  make_table("T", {{"NAME", 'C', 10}}, recs);
  std::vector<Entry> want;
  for (int i = 0; i < 400; i++) want.push_back({pad(recs[i][0], 10), static_cast<std::uint32_t>(i + 1)});
  Dbfuse("T", "T", "NAME", 0);
  Dbf_close(nullptr);
  // Each case starts from these files: with the table's stamp of its own
  // close the index is current, and any rebuild is for the damage.
  const std::string good = slurp("T.ntx"), table = slurp("T.dbf");
  const std::uint32_t root = g32(good, 4);
  const std::uint32_t leaf = 1024;  // the first page written is a leaf
  struct Case {
    const char* what;
    std::function<void(std::string&)> spoil;
  } cases[] = {
      {"short file", [](std::string& b) { b.resize(1500); }},
      {"header garbage", [](std::string& b) { b.replace(0, 286, std::string(286, '\x5A')); }},
      {"expression without NUL", [](std::string& b) { b.replace(22, 256, std::string(256, 'N')); }},
      {"key size", [](std::string& b) { b[14] = 9; }},
      {"root off the file", [](std::string& b) { b[6] = 0x7F; }},
      {"root count", [&](std::string& b) { b[root] = 0x7F; }},
      {"leaf count", [&](std::string& b) { b[leaf] = 51; }},
      {"slot word", [&](std::string& b) { b[leaf + 10] = 3; }},
      {"slot twice", [&](std::string& b) { b.replace(leaf + 4, 2, b.substr(leaf + 2, 2)); }},
      {"child off the file", [&](std::string& b) { b[root + g16(b, root + 2) + 3] = 0x40; }},
      {"child to itself", [&](std::string& b) {
         std::string off(4, '\0');
         off[1] = static_cast<char>((root >> 8) & 0xFF);
         off[2] = static_cast<char>((root >> 16) & 0xFF);
         b.replace(root + g16(b, root + 4), 4, off);
       }},
      {"child in a leaf", [&](std::string& b) { b[leaf + g16(b, leaf + 2) + 1] = 4; }},
      {"record number", [&](std::string& b) { b[leaf + g16(b, leaf + 2) + 7] = 0x10; }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    long before = Ntxrepairs;
    open_spoiled(good, table, c.spoil);
    auto fwd = walk_numbers();
    auto back = walk_back();
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(fwd.size(), 400u);
    EXPECT_EQ(fwd, back);
    EXPECT_EQ(Ntxrepairs, before + 1);  // on opening or in the walk
    Dbf_close(nullptr);
    expect_index("T.ntx", want, true, false);
  }
  // Damage met in use, below the leftmost path: found by a seek and by a
  // skip, repaired on the spot.
  for (int how = 0; how < 2; how++) {
    SCOPED_TRACE(how ? "skip" : "seek");
    long before = Ntxrepairs;
    open_spoiled(good, table, [&](std::string& b) { b[root - 1024] = 0x7F; });  // the last leaf
    EXPECT_EQ(Ntxrepairs, before);
    if (how == 0) {
      EXPECT_EQ(Ntxfind("999", 1), 1);
    } else {
      int n = 0;
      for (Ntxtop(); !Dbfeof(); Ntxskip(1)) n++;
      EXPECT_EQ(n, 400);
    }
    EXPECT_EQ(Ntxrepairs, before + 1);
    Dbf_close(nullptr);
    expect_index("T.ntx", want, true, false);
  }
}

// An index file is kept by one area: opening it in another is refused
// with a message (that area goes on in record order), and the file stays
// the first area's; opened again in its own area it is the same index.
TEST_F(Open, AFileOpenInAnotherAreaIsRefused) {
  std::vector<std::vector<std::string>> recs;
  for (int i = 0; i < 50; i++) recs.push_back({"U" + std::to_string(i)});
  make_table("U", {{"NAME", 'C', 10}}, recs);
  std::vector<Entry> want;
  std::uint32_t r = 0;
  for (const char* n : kNames) want.push_back({pad(n, 10), ++r});
  for (const char* other : {"X", "./x"}) {
    SCOPED_TRACE(other);
    Dbfuse("T", "X", "NAME", 0);
    headless_keys({13});  // for the reports
    Dbfuse("U", other, "NAME", 0);
    EXPECT_NE(headless_text().find(reinterpret_cast<const char*>(u8"Ntxuse - Индекс ")), std::string::npos);
    EXPECT_NE(headless_text().find(reinterpret_cast<const char*>(u8" уже открыт в области T")), std::string::npos);
    EXPECT_EQ(Curslot->first, nullptr);
    EXPECT_EQ(walk_numbers().size(), 50u);
    Ntxrebuild("NAME", other, 100, -1);  // refused as well
    EXPECT_NE(headless_text().find(reinterpret_cast<const char*>(u8"Ntxrebuild - Индекс ")), std::string::npos);
    headless_clear_keys();
    Dbfselect("T");
    EXPECT_EQ(walk_numbers(), kOrder);
    Dbf_close("U");
    Dbf_close("T");
    expect_index("X.ntx", want, true, false);
  }
}

TEST_F(Open, AFileOpenedTwiceInItsAreaIsOneIndex) {
  Dbfuse("T", "X*A*x", "NAME*NAME*NAME", 0);
  ASSERT_NE(Curslot->first->next, nullptr);
  EXPECT_EQ(Curslot->first->next->next, nullptr);  // X and A
  EXPECT_STREQ(Curslot->ctrl->name, "X");
  Dbfblank();
  Putfld("NAME", 0, "Фомин");
  Dbfappend();
  std::vector<int> with = kOrder;
  with.push_back(8);
  EXPECT_EQ(walk_numbers(), with);
  // Another expression: the same index, rebuilt.
  EXPECT_STREQ(Ntxuse("X.ntx", "@1NAME"), "X");
  EXPECT_STREQ(Ntxexpr(), "@1NAME");
  EXPECT_EQ(walk_numbers().size(), 8u);
  Dbf_close(nullptr);
  EXPECT_EQ(walk_file("X.ntx").entries.size(), 8u);
}
