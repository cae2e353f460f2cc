// Damage that leaves every page well-formed: found by the order of the
// keys, the bounds of the pages above, the entry after the last key, the
// depth of the tree and the key of each record loaded, and repaired on the
// spot: a walk goes on from the record it stood on, both ways.
#include <algorithm>

#include "index/format.h"
#include "ixtest.h"

using namespace ixtest;

namespace {

constexpr int kRecords = 1000, kKey = 30;  // 24 keys a page: three levels

std::string name_of(int i) {
  std::string s = std::to_string((i * 7919) % kRecords);
  return "K" + std::string(4 - s.size(), '0') + s;
}

// The pages of each level, left to right.
std::vector<std::vector<std::uint32_t>> levels(const std::string& b) {
  std::vector<std::vector<std::uint32_t>> out{{g32(b, 4)}};
  for (;;) {
    std::vector<std::uint32_t> next;
    for (std::uint32_t p : out.back())
      for (int i = 1; i <= g16(b, p) + 1; i++)
        if (std::uint32_t c = g32(b, p + g16(b, p + 2 * i))) next.push_back(c);
    if (next.empty()) return out;
    out.push_back(next);
  }
}

std::size_t entry(const std::string& b, std::uint32_t page, int i) { return page + g16(b, page + 2 * i); }

void put32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

struct Damage : IndexTest {
  void SetUp() override {
    IndexTest::SetUp();
    damages = true;
  }
};

}  // namespace

TEST_F(Damage, WellFormedDamageIsFoundWhereItIsMet) {
  std::vector<std::vector<std::string>> recs;
  std::vector<Entry> want;
  for (int i = 0; i < kRecords; i++) {
    recs.push_back({name_of(i)});
    want.push_back({pad(name_of(i), kKey), static_cast<std::uint32_t>(i + 1)});
  }
  make_table("T", {{"NAME", 'C', kKey}}, recs);
  std::sort(want.begin(), want.end());
  std::vector<int> order;
  for (auto& e : want) order.push_back(static_cast<int>(e.second));

  Dbfuse("T", "T", "NAME", 0);
  Dbf_close(nullptr);
  const std::string good = slurp("T.ntx"), table = slurp("T.dbf");
  const auto lv = levels(good);
  ASSERT_EQ(lv.size(), 3u);
  ASSERT_GE(lv[1].size(), 2u);
  const std::uint32_t root = lv[0][0], leaf = lv[2][1];

  struct Case {
    const char* what;
    std::function<void(std::string&)> spoil;
    bool seek;  // a seek for each key meets the damage too
  } cases[] = {
      {"leaf count lowered", [&](std::string& b) { b[leaf] = 1, b[leaf + 1] = 0; }, true},
      {"root at a leaf", [&](std::string& b) { put32(b, 4, lv[2][0]); }, true},
      {"child at an inner page of its depth", [&](std::string& b) { put32(b, entry(b, root, 2), lv[1][0]); }, true},
      {"child at a leaf of the next subtree",
       [&](std::string& b) { put32(b, entry(b, lv[1][0], 2), g32(b, entry(b, lv[1][1], 1))); }, true},
      {"record numbers swapped",
       [&](std::string& b) {
         std::size_t a = entry(b, leaf, 2) + 4, c = entry(b, leaf, 3) + 4;
         std::string t = b.substr(a, 4);
         b.replace(a, 4, b.substr(c, 4));
         b.replace(c, 4, t);
       },
       true},
      // The key becomes its neighbour's and a letter: the page stays in
      // order, and only loading the record shows it.
      {"leaf key changed",
       [&](std::string& b) {
         b.replace(entry(b, leaf, 2) + 8, 5, b.substr(entry(b, leaf, 1) + 8, 5));
         b[entry(b, leaf, 2) + 8 + kKey - 1] = 'Z';
       },
       false},
      {"inner key changed", [&](std::string& b) { b[entry(b, root, 1) + 8 + kKey - 1] = 'Z'; }, true},
  };
  for (auto& c : cases) {
    for (bool seek : {false, true}) {
      if (seek && !c.seek) continue;
      SCOPED_TRACE(std::string(c.what) + (seek ? ", seeks" : ", walks"));
      long before = Ntxrepairs;
      open_spoiled(good, table, c.spoil);
      if (seek) {
        int found = 0;
        for (int i = 0; i < kRecords; i++)
          found += Ntxfind(name_of(i).c_str(), 1) == 1 && Dbfrecno() == i + 1;
        EXPECT_EQ(found, kRecords);
      } else {
        EXPECT_EQ(walk_numbers(), order);
        auto back = walk_back();
        std::reverse(back.begin(), back.end());
        EXPECT_EQ(back, order);
      }
      EXPECT_EQ(Ntxrepairs, before + 1);
      Dbf_close(nullptr);
      expect_index("T.ntx", want, true, false);
    }
  }
}
