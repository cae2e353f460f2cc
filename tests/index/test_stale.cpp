// An index that was not open while its table changed is never taken for
// current: the table's stamp moves only forward, and the index keeps the
// record count and file length it was closed with.
#include "index/format.h"
#include "ixtest.h"
#include "platform/clock.h"

using namespace ixtest;

namespace {

struct Stale : IndexTest {
  void TearDown() override {
    IndexTest::TearDown();
    clk_fix(nullptr);
  }
  // 500 records K000 ... K499 and their index, closed with the table
  // changed (a record rewritten as it was) at the given time.
  void indexed_at(const DateTime& t) {
    std::vector<std::vector<std::string>> recs;
    for (int i = 0; i < 500; i++) recs.push_back({"K" + std::string(3 - std::to_string(i).size(), '0') + std::to_string(i)});
    const DateTime made{2020, 1, 1, 0, 0, 0};
    clk_fix(&made);
    make_table("T", {{"NAME", 'C', 10}}, recs);
    std::remove("T.ntx");
    clk_fix(&t);
    Dbfuse("T", "T", "NAME", 0);
    Dbfgoto(1);
    Dbfwrite();
    Dbf_close(nullptr);
  }
  std::vector<int> header(int from, int n) {
    std::string b = slurp("T.dbf");
    std::vector<int> v;
    for (int i = from; i < from + n; i++) v.push_back(static_cast<unsigned char>(b[i]));
    return v;
  }
};

}  // namespace

// The table is changed with the index closed (a key rewritten: the record
// count and length stay), and closed again at the second time: the seek
// for the new key must find it.
TEST_F(Stale, EveryChangedCloseGivesANewStamp) {
  struct Case {
    const char* what;
    DateTime first, second;
    std::vector<int> date, time;  // bytes 1-3 and 12-14 after the second close
  } cases[] = {
      {"one second", {2026, 3, 4, 10, 5, 6}, {2026, 3, 4, 10, 5, 6}, {26, 3, 4}, {5, 7, 10}},
      {"an hour later", {2026, 3, 4, 10, 5, 6}, {2026, 3, 4, 11, 5, 6}, {26, 3, 4}, {5, 6, 11}},
      {"clock set back", {2026, 3, 4, 11, 0, 0}, {2026, 3, 4, 10, 0, 0}, {26, 3, 4}, {0, 1, 11}},
      {"the year's last second", {2026, 12, 31, 23, 59, 59}, {2026, 12, 31, 23, 59, 59}, {27, 1, 1}, {0, 0, 0}},
      {"leap day", {2028, 2, 28, 23, 59, 59}, {2028, 2, 28, 23, 59, 59}, {28, 2, 29}, {0, 0, 0}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    indexed_at(c.first);
    clk_fix(&c.second);
    Dbfuse("T", nullptr, nullptr, 0);
    Dbfgoto(7);
    Putfld("NAME", 0, "NEW");
    Dbfwrite();
    Dbf_close(nullptr);
    EXPECT_EQ(header(1, 3), c.date);
    EXPECT_EQ(header(12, 3), c.time);
    Dbfuse("T", "T", "NAME", 0);
    EXPECT_EQ(Ntxfind("NEW", 1), 1);
    EXPECT_EQ(Dbfrecno(), 7);
    EXPECT_EQ(walk_numbers().size(), 500u);
    Dbf_close(nullptr);
  }
}

// Another writer appends and rewrites only the date bytes: the index,
// which holds the record count and length of its close, is rebuilt.
TEST_F(Stale, AppendsOfAnotherWriter) {
  struct Case {
    const char* what;
    bool our_year;  // the writer counts years as this engine does
  } cases[] = {{"python-dbf", false}, {"a writer of two-digit years", true}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    DateTime now = clk_now();
    indexed_at(now);
    std::string before = slurp("T.dbf");
    int st = -1;
    testutil::run(std::string("printf 'X1\\nX2\\nX3\\n' | ") + testutil::python() + " " +
                      testutil::tool("pydbf_append.py") + " T.dbf",
                  &st);
    ASSERT_EQ(st, 0);
    if (c.our_year) {
      std::string b = slurp("T.dbf");
      b.replace(1, 3, before.substr(1, 3));
      spit("T.dbf", b);
    }
    Dbfuse("T", "T", "NAME", 0);
    EXPECT_EQ(Ntxfind("X2", 1), 1);
    EXPECT_EQ(Dbfrecno(), 502);
    EXPECT_EQ(walk_numbers().size(), 503u);
    Dbf_close(nullptr);
  }
}

// What earlier closes wrote still counts as current: an equal stamp with
// the second repeated in the third time byte, and an index without the
// table's count and length.
TEST_F(Stale, FilesWrittenBeforeAreTrusted) {
  struct Case {
    const char* what;
    bool old_stamp, no_mark;
  } cases[] = {{"second twice", true, false}, {"no count and length", false, true}, {"both", true, true}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    indexed_at({2026, 3, 4, 10, 5, 6});
    if (c.old_stamp) {
      std::string t = slurp("T.dbf"), x = slurp("T.ntx");
      t[14] = t[13];
      x[279 + 5] = x[279 + 4];
      spit("T.dbf", t);
      spit("T.ntx", x);
    }
    if (c.no_mark) {
      std::string x = slurp("T.ntx");
      x.replace(286, 12, std::string(12, '\0'));
      spit("T.ntx", x);
    }
    mark("T.ntx");
    Dbfuse("T", "T", "NAME", 0);
    EXPECT_EQ(walk_numbers().size(), 500u);
    Dbf_close(nullptr);
    EXPECT_TRUE(marked("T.ntx"));
  }
}

// A zero stamp is what an index carries while it is open, being built, or
// put aside by a pack or an insert: it vouches for none, even beside a
// table whose own stamp is zero (another writer's, or none written).
TEST_F(Stale, AZeroStampIsNeverCurrent) {
  for (bool zero_table : {false, true}) {
    SCOPED_TRACE(zero_table ? "table stamped zero" : "table stamped");
    indexed_at({2026, 3, 4, 10, 5, 6});
    std::string t = slurp("T.dbf"), x = slurp("T.ntx");
    if (zero_table) {
      for (int i : {1, 2, 3, 12, 13, 14}) t[i] = '\0';
      spit("T.dbf", t);
    }
    x.replace(279, 7, std::string(7, '\0'));
    spit("T.ntx", x);
    mark("T.ntx");
    Dbfuse("T", "T", "NAME", 0);
    EXPECT_EQ(walk_numbers().size(), 500u);
    Dbf_close(nullptr);
    EXPECT_FALSE(marked("T.ntx"));
  }
}

// A stale index is rebuilt under a new name beside it, which then takes
// the old one's: the file is another afterwards. In a directory that takes
// no new file from the user, the index file itself is written instead.
TEST_F(Stale, RebuiltIntoANewFileOrInPlace) {
  indexed_at({2026, 3, 4, 10, 5, 6});
  std::string t = slurp("T.dbf");
  t[13] = static_cast<char>(t[13] + 1);  // another writer's stamp
  spit("T.dbf", t);
  struct stat before {};
  stat("T.ntx", &before);
  Dbfuse("T", "T", "NAME", 0);
  EXPECT_EQ(walk_numbers().size(), 500u);
  Dbf_close(nullptr);
  struct stat after {};
  stat("T.ntx", &after);
  EXPECT_NE(after.st_ino, before.st_ino);
  if (geteuid() != 0) GTEST_SKIP() << "the other user's run needs root";
  t[13] = static_cast<char>(t[13] + 1);
  spit("T.dbf", t);
  ASSERT_EQ(chown("T.ntx", 65534, 65534), 0);
  chmod(".", 0755);
  CapturedExit r = capture_exit([] {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(90);
    Ntxprogress = 0;
    Dbfuse("T", "T", "NAME", 0);
    std::printf("%zu\n", walk_numbers().size());
    Dbf_close(nullptr);
  });
  EXPECT_EQ(r.status, 200) << r.out;
  EXPECT_EQ(r.out, "500\n");
  stat("T.ntx", &before);
  EXPECT_EQ(before.st_ino, after.st_ino);
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(".")) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"T.dbf", "T.ntx"}));
}
