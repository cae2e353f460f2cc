// Packing: the records marked deleted leave the file, the rest keep their
// order.
#include "tabletest.h"

using namespace tabletest;

namespace {

struct PackTest : TableTest {
  // A table of records K1..Kn, those whose number is listed marked deleted.
  static void make(int n, std::vector<int> deleted) {
    Dbf_creat("p", "K,,C,4;V,,N,3");
    Dbfuse("p", nullptr, nullptr, 0);
    for (int i = 1; i <= n; i++) {
      Dbfblank();
      Putfld("K", 0, ("K" + std::to_string(i)).c_str());
      Putfld("V", 0, std::to_string(i).c_str());
      Dbfappend();
    }
    for (int i : deleted) {
      Dbfgoto(i);
      Dbfdel();
    }
  }
  static std::vector<std::string> keys() {
    std::vector<std::string> out;
    for (auto& l : walk()) out.push_back(rtrim(l.substr(0, 4)));
    return out;
  }
};

TEST_F(PackTest, RemovesTheMarkedRecords) {
  make(4, {2, 4});
  Dbfpack();
  EXPECT_EQ(Dbfrecno(), 1);
  EXPECT_EQ(Dbfcount(), 2);
  EXPECT_EQ(Dbfreccount(), 2);
  EXPECT_EQ(rtrim(Getfld("K", 0)), "K1");
  EXPECT_EQ(Dbfeof() + Dbfbof(), 0);
  EXPECT_EQ(keys(), (std::vector<std::string>{"K1", "K3"}));
  EXPECT_EQ(slurp("p.dbf").size(), 98u + 2 * 8 + 1);
  EXPECT_EQ(slurp("p.dbf").substr(98), std::string(" K1  1   K3  3  \x1A"));
  Dbf_close(nullptr);
  EXPECT_EQ(byte_at(slurp("p.dbf"), 4), 2u);
}

TEST_F(PackTest, NothingMarked) {
  make(3, {});
  Dbf_close(nullptr);
  std::string before = slurp("p.dbf");
  Dbfuse("p", nullptr, nullptr, 0);
  Dbfpack();
  EXPECT_EQ(Curarea->modified, 1);
  EXPECT_EQ(keys(), (std::vector<std::string>{"K1", "K2", "K3"}));
  EXPECT_EQ(slurp("p.dbf"), before);
}

TEST_F(PackTest, EverythingMarked) {
  make(3, {1, 2, 3});
  Dbfpack();
  EXPECT_EQ(Dbfeof(), 1);
  EXPECT_EQ(Dbfbof(), 1);
  EXPECT_EQ(Dbfrecno(), 0);
  EXPECT_EQ(Dbfcount(), 0);
  EXPECT_STREQ(Getfld("K", 0), "    ");
  EXPECT_EQ(slurp("p.dbf").size(), 99u);
  EXPECT_EQ(slurp("p.dbf").back(), '\x1A');
}

// Nothing read before the pack may come back: record 1 was loaded from the
// old window, and a rewrite after the pack must write the new record 1.
TEST_F(PackTest, WindowIsEmptiedBeforeTheReload) {
  make(5, {1});
  Dbfgoto(2);
  Dbfgoto(1);
  Dbfpack();
  EXPECT_EQ(rtrim(Getfld("K", 0)), "K2");
  EXPECT_EQ(Curarea->deleted, 0);
  Putfld("V", 0, "99");
  Dbfwrite();
  Dbfgoto(2);
  EXPECT_EQ(rtrim(Getfld("K", 0)), "K3");
  Dbf_close(nullptr);
  std::vector<std::string> recs = dbfread_records("p.dbf");
  ASSERT_EQ(recs.size(), 4u);
  EXPECT_EQ(recs[0], "K2  |99 ");
  EXPECT_EQ(recs[1], "K3  |3  ");
}

// Many records in several blocks, every tenth marked deleted.
TEST_F(PackTest, ManyRecords) {
  std::vector<int> deleted;
  for (int i = 1; i <= 20000; i += 10) deleted.push_back(i);
  make(20000, deleted);
  Dbf_close(nullptr);
  std::vector<std::string> expect = dbfread_records("p.dbf");
  ASSERT_EQ(expect.size(), 18000u);
  Dbfuse("p", nullptr, nullptr, 0);
  std::string screen = headless_text();
  Dbfpack();
  EXPECT_EQ(headless_text(), screen);  // the progress window is gone
  EXPECT_EQ(Dbfcount(), 18000);
  Dbf_close(nullptr);
  EXPECT_EQ(dbfread_records("p.dbf"), expect);
  EXPECT_TRUE(dbfread_records("p.dbf", 'D').empty());
}

// A table of another writer: the kept records byte for byte, in order.
TEST_F(PackTest, FixtureOfAnotherWriter) {
  for (const char* name : {"clients.dbf", "noeof.dbf", "wide.dbf"}) {
    SCOPED_TRACE(name);
    copy_fixture(name);
    std::vector<std::string> expect = dbfread_records(name);
    std::string before = slurp(name);
    Dbfuse(name, nullptr, nullptr, 0);
    int hdr = Curarea->header.hdrlen, rec = Curarea->header.reclen;
    Dbfpack();
    Dbf_close(nullptr);
    std::string after = slurp(name);
    EXPECT_EQ(after.substr(8, 4), before.substr(8, 4));
    EXPECT_EQ(after.substr(15, hdr - 15), before.substr(15, hdr - 15));
    EXPECT_EQ(after.size(), hdr + expect.size() * rec + 1);
    EXPECT_EQ(dbfread_records(name), expect);
    EXPECT_TRUE(dbfread_records(name, 'D').empty());
    // python-dbf takes character lengths from byte 16 alone: not for wide.dbf.
    if (std::string(name) != "wide.dbf") {
      EXPECT_EQ(lines(oracle("pydbf_dump.py", name)).size(), expect.size());
    }
  }
}

// A placeholder index comes back in its place.
TEST_F(PackTest, PlaceholderIndexStays) {
  make(4, {2});
  Dbf_close(nullptr);
  Dbfuse("p", "0", "0", 0);
  ASSERT_NE(Curslot->ctrl, nullptr);
  Dbfpack();
  ASSERT_NE(Curslot->ctrl, nullptr);
  EXPECT_STREQ(Curslot->ctrl->name, "Fikt_area");
  EXPECT_EQ(Curslot->first->next, nullptr);
  EXPECT_EQ(keys(), (std::vector<std::string>{"K1", "K3", "K4"}));
}

// The filter of the area stays after a pack.
TEST_F(PackTest, FilterStays) {
  make(6, {2});
  Dbffilter("V>=4");
  Dbfpack();
  EXPECT_EQ(keys(), (std::vector<std::string>{"K4", "K5", "K6"}));
}

}  // namespace
