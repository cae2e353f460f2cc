// Random changes against a kept list of records: appends, inserts,
// rewrites, deletions, jumps and packs, with windows of several sizes;
// what we read and what the outside reader lists must match the list.
#include <random>

#include "tabletest.h"

using namespace tabletest;

namespace {

struct RandomTest : TableTest {};

struct Rec {
  std::string k;  // the K field, 7 characters
  bool deleted;
};

std::string key(int n) {
  std::string s = "K" + std::to_string(n);
  return s + std::string(7 - s.size(), ' ');
}

// Live records of the list as walk() shows them: in record order, or in
// the order of an index on K.
std::vector<std::string> live(const std::vector<Rec>& recs, bool by_key = false) {
  std::vector<std::string> out;
  for (auto& r : recs)
    if (!r.deleted) out.push_back(r.k + "|" + r.k.substr(0, 3));
  if (by_key) std::sort(out.begin(), out.end());
  return out;
}

// Record order with windows of 1, 3 and the default number of records, then
// the order of an index on K, which every change must keep in step.
TEST_F(RandomTest, ChangesMatchAKeptList) {
  for (int cap : {1, 3, 0, -1}) {
    const bool indexed = cap < 0;
    SCOPED_TRACE(cap);
    std::mt19937 rng(1234 + cap);
    Dbf_creat("r", "K,,C,7;S,,C,3");
    std::remove("rk.ntx");
    Dbfuse("r", indexed ? "RK" : nullptr, indexed ? "K" : nullptr, indexed ? 0 : cap);
    std::vector<Rec> recs;
    int made = 0;
    int tally = 0;  // a rewrite makes a deleted record live without counting it
    auto fill = [&](const std::string& k) {
      Dbfblank();
      Putfld("K", 0, k.c_str());
      Putfld("S", 0, k.substr(0, 3).c_str());
    };
    for (int step = 0; step < 400; step++) {
      SCOPED_TRACE(step);
      int n = static_cast<int>(recs.size());
      int op = static_cast<int>(rng() % 10);
      int at = n ? static_cast<int>(rng() % n) + 1 : 0;
      if (op <= 2 || n == 0) {
        std::string k = key(++made);
        fill(k);
        Dbfappend();
        recs.push_back({k, false});
        tally++;
        ASSERT_EQ(Dbfrecno(), n + 1);
      } else if (op == 3) {
        std::string k = key(++made);
        Dbfgoto(at);
        fill(k);
        Dbfinsert(at);
        recs.insert(recs.begin() + (at - 1), {k, false});
        tally++;
        // With an index the table is opened again, which counts every record.
        if (indexed) tally = static_cast<int>(recs.size());
        ASSERT_EQ(Dbfrecno(), at);
      } else if (op == 4 || op == 5) {
        Dbfgoto(at);
        ASSERT_EQ(rtrim(Getfld("K", 0)), rtrim(recs[at - 1].k));
        std::string k = key(++made);
        Putfld("K", 0, k.c_str());
        Putfld("S", 0, k.substr(0, 3).c_str());
        Dbfwrite();
        recs[at - 1] = {k, false};
      } else if (op == 6 || op == 7) {
        Dbfgoto(at);
        Dbfdel();
        if (!recs[at - 1].deleted) tally--;
        recs[at - 1].deleted = true;
      } else if (op == 8) {
        Dbfgoto(at);
        ASSERT_EQ(Curarea->deleted, recs[at - 1].deleted ? 1 : 0);
        ASSERT_EQ(rtrim(Getfld("K", 0)), rtrim(recs[at - 1].k));
      } else if (rng() % 4 == 0) {
        Dbfpack();
        std::vector<Rec> kept;
        for (auto& r : recs)
          if (!r.deleted) kept.push_back(r);
        recs = kept;
        tally = static_cast<int>(kept.size());
      }
      ASSERT_EQ(Dbfreccount(), static_cast<int>(recs.size()));
      ASSERT_EQ(Dbfcount(), tally);
      if (step % 25 == 0) {
        std::vector<std::string> expect = live(recs, indexed);
        ASSERT_EQ(walk(), expect);
        std::vector<std::string> back;
        for (Ntxbottom(); !Dbfbof(); Ntxskip(-1)) back.push_back(current_line());
        ASSERT_EQ(std::vector<std::string>(back.rbegin(), back.rend()), expect);
      }
    }
    Dbf_close(nullptr);
    EXPECT_EQ(dbfread_records("r.dbf"), live(recs));
    EXPECT_EQ(byte_at(slurp("r.dbf"), 4), recs.size() & 0xFF);
  }
}

}  // namespace
