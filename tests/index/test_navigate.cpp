// Stepping in key order: the ends, records that are not visible, scopes,
// and trees of every depth.
#include "ixtest.h"

using namespace ixtest;

namespace {

struct Navigate : IndexTest {};

// Records 1..n with keys that sort in the reverse of their numbers.
void reversed_table(int n, int len) {
  std::vector<std::vector<std::string>> recs;
  for (int i = 0; i < n; i++) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06d", n - i);
    recs.push_back({buf});
  }
  make_table("T", {{"NAME", 'C', len}}, recs);
}

std::vector<int> down_from(int n) {
  std::vector<int> v;
  for (int i = n; i >= 1; i--) v.push_back(i);
  return v;
}

}  // namespace

TEST_F(Navigate, EmptyTable) {
  make_table("T", {{"NAME", 'C', 10}}, {});
  Dbfuse("T", "T", "NAME", 0);
  Putfld("NAME", 0, "x");
  EXPECT_EQ(Ntxtop(), 0);
  EXPECT_TRUE(Dbfeof());
  EXPECT_TRUE(Dbfbof());
  EXPECT_STREQ(Getfld("NAME", 0), "          ");
  EXPECT_EQ(Ntxbottom(), 0);
  EXPECT_EQ(Ntxfind("x", 1), 0);
}

// Page capacities 50 (one level), 8 and 2 (deep trees).
TEST_F(Navigate, EndsAndTurningBackAtAnyDepth) {
  for (int len : {10, 100, 330}) {
    for (int n : {1, 2, 3, 40, 300}) {
      SCOPED_TRACE("key " + std::to_string(len) + " records " + std::to_string(n));
      reversed_table(n, len);
      std::remove("T.ntx");
      Dbfuse("T", "T", "NAME", 0);
      EXPECT_EQ(walk_numbers(), down_from(n));
      auto back = walk_back();
      std::reverse(back.begin(), back.end());
      EXPECT_EQ(back, down_from(n));
      // Past the last record: it stays loaded, the flag is set, a further
      // skip does nothing, and a skip back gives the one before it.
      EXPECT_EQ(Ntxbottom(), 1);
      Ntxskip(1);
      EXPECT_TRUE(Dbfeof());
      EXPECT_EQ(Dbfrecno(), 1);
      Ntxskip(1);
      EXPECT_EQ(Dbfrecno(), 1);
      Ntxskip(-1);
      EXPECT_FALSE(Dbfeof());
      EXPECT_EQ(Dbfrecno(), n > 1 ? 2 : 1);
      EXPECT_EQ(Dbfbof(), n == 1);
      // And the same at the other end.
      EXPECT_EQ(Ntxtop(), n);
      Ntxskip(-1);
      EXPECT_TRUE(Dbfbof());
      EXPECT_EQ(Dbfrecno(), n);
      Ntxskip(-1);
      EXPECT_EQ(Dbfrecno(), n);
      Ntxskip(1);
      EXPECT_EQ(Dbfrecno(), n > 1 ? n - 1 : n);
      // From any record put in place by number, a skip goes on in key order.
      if (n >= 3) {
        Dbfgoto(2);
        Ntxskip(1);
        EXPECT_EQ(Dbfrecno(), 1);
        Dbfgoto(2);
        Ntxskip(-1);
        EXPECT_EQ(Dbfrecno(), 3);
      }
      Dbf_close(nullptr);
      if (HasFailure()) return;
    }
  }
}

TEST_F(Navigate, DeletedAndFilteredRecordsArePassedOver) {
  reversed_table(30, 100);
  Dbfuse("T", "T", "NAME", 0);
  for (int r : {30, 29, 15, 1, 2}) {
    Dbfgoto(r);
    Dbfdel();
  }
  std::vector<int> want;
  for (int i = 28; i >= 3; i--)
    if (i != 15) want.push_back(i);
  EXPECT_EQ(walk_numbers(), want);
  auto back = walk_back();
  std::reverse(back.begin(), back.end());
  EXPECT_EQ(back, want);
  // Past the last visible record: that one stays loaded.
  Ntxbottom();
  EXPECT_EQ(Dbfrecno(), 3);
  Ntxskip(1);
  EXPECT_TRUE(Dbfeof());
  EXPECT_EQ(Dbfrecno(), 3);
  Ntxskip(-1);
  EXPECT_EQ(Dbfrecno(), 4);
  Dbffilter("RECNO>=10&RECNO<=12");
  EXPECT_EQ(walk_numbers(), (std::vector<int>{12, 11, 10}));
  // Nothing visible at all: both flags.
  Dbffilter("RECNO>100");
  Ntxtop();
  EXPECT_TRUE(Dbfeof());
  Ntxskip(1);
  EXPECT_TRUE(Dbfeof());
}

TEST_F(Navigate, ScopeKeepsToItsKeys) {
  std::vector<std::vector<std::string>> recs;
  for (const char* n : {"BA", "AZ", "CA", "BB", "B", "DA", "BC", "CB"}) recs.push_back({n});
  make_table("T", {{"NAME", 'C', 4}}, recs);
  Dbfuse("T", "T", "NAME", 0);
  Dbfscope("X=B");
  EXPECT_EQ(walk_numbers(), (std::vector<int>{5, 1, 4, 7}));
  auto back = walk_back();
  EXPECT_EQ(back, (std::vector<int>{7, 4, 1, 5}));
  Ntxbottom();
  Ntxskip(1);
  EXPECT_TRUE(Dbfeof());
  EXPECT_EQ(Dbfrecno(), 7);
  // Low and high keys, both inclusive.
  Dbfscope("X=B=C");
  EXPECT_EQ(walk_numbers(), (std::vector<int>{5, 1, 4, 7, 3, 8}));
  EXPECT_EQ(Ntxbottom(), 8);
  // A high key that no key begins with still ends the range.
  Dbfscope("X=AA=BZ");
  EXPECT_EQ(walk_numbers(), (std::vector<int>{2, 5, 1, 4, 7}));
  EXPECT_EQ(Ntxbottom(), 7);
  Dbfscope("X=E");
  EXPECT_TRUE(Dbfeof());
  Ntxtop();
  EXPECT_TRUE(Dbfeof());
  Dbfscope(nullptr);
  EXPECT_EQ(walk_numbers().size(), 8u);
}
