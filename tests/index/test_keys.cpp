// Keys kept up to date: insertion with page splits and a growing root,
// replacement, and random changes of every kind checked against a list
// kept by the test.
#include <cstdlib>

#include "index/format.h"
#include "ixtest.h"

using namespace ixtest;

namespace {

struct Keys : IndexTest {};

void append(const std::string& name) {
  Dbfblank();
  Putfld("NAME", 0, name.c_str());
  Dbfappend();
}

// Keys of 10 bytes: 50 to a page.
std::string k10(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "K%04d", i);
  return b;
}

}  // namespace

TEST_F(Keys, FirstKeyAndFirstSplit) {
  make_table("T", {{"NAME", 'C', 10}}, {});
  Dbfuse("T", "T", "NAME", 0);
  append(k10(0));
  std::string b = slurp("T.ntx");
  EXPECT_EQ(b.size(), 2048u);
  EXPECT_EQ(g16(b, 1024), 1);
  for (int i = 1; i < 50; i++) append(k10(i));
  EXPECT_EQ(slurp("T.ntx").size(), 2048u);
  append(k10(50));  // the 51st key splits the only page
  b = slurp("T.ntx");
  ASSERT_EQ(b.size(), 4096u);
  EXPECT_EQ(g32(b, 4), 3072u);  // the new root, written last
  EXPECT_EQ(g16(b, 3072), 1);
  EXPECT_EQ(g16(b, 1024), 25);  // the upper half stays at the old root's place
  EXPECT_EQ(g16(b, 2048), 25);  // the lower half moved to a new page
  EXPECT_EQ(b.substr(2048 + g16(b, 2050) + 8, 5), k10(0));
  EXPECT_EQ(b.substr(1024 + g16(b, 1026) + 8, 5), k10(26));
  EXPECT_EQ(Dbfrecno(), 51);
  std::vector<Entry> want;
  for (int i = 0; i <= 50; i++) want.push_back({pad(k10(i), 10), static_cast<std::uint32_t>(i + 1)});
  expect_index("T.ntx", want);
  // The index stands on the new key: stepping goes on from it.
  Ntxskip(-1);
  EXPECT_EQ(Dbfrecno(), 50);
}

TEST_F(Keys, EqualKeysGoAfterTheirElders) {
  make_table("T", {{"NAME", 'C', 10}}, {});
  Dbfuse("T", "T", "NAME", 0);
  std::vector<Entry> want;
  for (int i = 0; i < 500; i++) {
    append(i % 7 ? "SAME" : "A");
    want.push_back({pad(i % 7 ? "SAME" : "A", 10), static_cast<std::uint32_t>(i + 1)});
  }
  expect_index("T.ntx", want);
  EXPECT_EQ(walk_numbers().size(), 500u);  // equal keys over many pages pass every check
}

TEST_F(Keys, ChangeWithinALeafWritesThatLeafOnly) {
  std::vector<std::vector<std::string>> recs;
  for (int i = 0; i < 200; i++) recs.push_back({k10(i * 2)});
  make_table("T", {{"NAME", 'C', 10}}, recs);
  Dbfuse("T", "T", "NAME", 0);
  std::string before = slurp("T.ntx");
  Dbfgoto(6);  // K0010, between K0008 and K0012 of the same leaf
  Putfld("NAME", 0, "K0011");
  Dbfwrite();
  std::string after = slurp("T.ntx");
  ASSERT_EQ(after.size(), before.size());
  int changed = 0;
  for (std::size_t p = 0; p < after.size(); p += 1024)
    if (after.compare(p, 1024, before, p, 1024) != 0) changed++;
  EXPECT_EQ(changed, 1);
  // The same text followed by blanks is no change at all.
  Putfld("NAME", 0, "K0011   ");
  Dbfwrite();
  EXPECT_EQ(slurp("T.ntx"), after);
  Dbfgoto(6);
  Ntxskip(1);
  EXPECT_EQ(Dbfrecno(), 7);
}

TEST_F(Keys, MissingOldKeyRebuildsInsteadOfTouchingAnother) {
  damages = true;
  std::vector<std::vector<std::string>> recs;
  for (int i = 0; i < 20; i++) recs.push_back({k10(i)});
  make_table("T", {{"NAME", 'C', 10}}, recs);
  Dbfuse("T", "T", "NAME", 0);
  Dbf_close(nullptr);
  // The index now says record 3 has record 4's key and the other way round.
  std::string b = slurp("T.ntx");
  std::size_t e3 = 1024 + g16(b, 1024 + 6), e4 = 1024 + g16(b, 1024 + 8);
  std::string r3 = b.substr(e3 + 4, 4);
  b.replace(e3 + 4, 4, b.substr(e4 + 4, 4));
  b.replace(e4 + 4, 4, r3);
  spit("T.ntx", b);
  Dbfuse("T", "T", "NAME", 0);
  headless_keys({13, 13});  // for the warnings about the missing entry
  Dbfgoto(3);
  Putfld("NAME", 0, "Z");
  Dbfwrite();
  EXPECT_EQ(headless_pending(), 0);
  std::vector<Entry> want;
  for (int i = 0; i < 20; i++) want.push_back({pad(i == 2 ? "Z" : k10(i), 10), static_cast<std::uint32_t>(i + 1)});
  expect_index("T.ntx", want);
}

// ---- random changes -------------------------------------------------

namespace {

struct Model {
  int len = 10;
  std::vector<std::string> name, num;
  std::vector<bool> del;
  std::vector<Entry> names() const {
    std::vector<Entry> e;
    for (std::size_t i = 0; i < name.size(); i++) e.push_back({pad(name[i], len), static_cast<std::uint32_t>(i + 1)});
    std::sort(e.begin(), e.end());
    return e;
  }
  std::vector<Entry> nums() const {
    std::vector<Entry> e;
    for (std::size_t i = 0; i < num.size(); i++) e.push_back({numkey(num[i], 6), static_cast<std::uint32_t>(i + 1)});
    std::sort(e.begin(), e.end());
    return e;
  }
  std::vector<int> visible(const std::vector<Entry>& order) const {
    std::vector<int> v;
    for (auto& e : order)
      if (!del[e.second - 1]) v.push_back(static_cast<int>(e.second));
    return v;
  }
};

std::string random_name() {
  static const char* letters[] = {"a", "b", "c", "Я", "Ж", "z", " "};
  std::string s;
  for (int i = 0, n = 1 + rand() % 4; i < n; i++) s += letters[rand() % 7];
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string random_num() { return std::to_string(rand() % 2000); }

struct Sizes {
  int len;          // NAME length: page capacity 50, 8, 2
  int records;      // to start with
  int batches;
  int ops;          // per batch
  bool inserts;     // Dbfinsert and Dbfpack now and then
};

void random_changes(const Sizes& z, unsigned seed) {
  srand(seed);
  Model m;
  m.len = z.len;
  std::vector<std::vector<std::string>> recs;
  for (int i = 0; i < z.records; i++) {
    m.name.push_back(random_name());
    m.num.push_back(random_num());
    m.del.push_back(false);
    recs.push_back({m.name.back(), m.num.back()});
  }
  make_table("T", {{"NAME", 'C', z.len}, {"NUM", 'N', 6}}, recs);
  Dbfuse("T", "NAMES*NUMS", "NAME*NUM", 0);
  Ntxselect("NAMES");
  for (int batch = 0; batch < z.batches; batch++) {
    SCOPED_TRACE("batch " + std::to_string(batch));
    for (int op = 0; op < z.ops; op++) {
      int n = static_cast<int>(m.name.size());
      int what = rand() % 100;
      int r = n ? 1 + rand() % n : 0;
      if (what < 40 || n == 0) {
        m.name.push_back(random_name());
        m.num.push_back(random_num());
        m.del.push_back(false);
        Dbfblank();
        Putfld("NAME", 0, m.name.back().c_str());
        Putfld("NUM", 0, m.num.back().c_str());
        Dbfappend();
      } else if (what < 80) {
        Dbfgoto(r);
        if (rand() % 3) m.name[r - 1] = random_name();
        if (rand() % 2) m.num[r - 1] = random_num();
        m.del[r - 1] = false;
        Putfld("NAME", 0, m.name[r - 1].c_str());
        Putfld("NUM", 0, m.num[r - 1].c_str());
        Dbfwrite();
      } else if (what < 97 || !z.inserts) {
        Dbfgoto(r);
        Dbfdel();
        m.del[r - 1] = true;
      } else if (what < 99) {
        std::string nm = random_name(), nu = random_num();
        m.name.insert(m.name.begin() + (r - 1), nm);
        m.num.insert(m.num.begin() + (r - 1), nu);
        m.del.insert(m.del.begin() + (r - 1), false);
        Dbfgoto(r);
        Dbfblank();
        Putfld("NAME", 0, nm.c_str());
        Putfld("NUM", 0, nu.c_str());
        Dbfinsert(r);
      } else {
        Dbfpack();
        Model k = m;
        k.name.clear(), k.num.clear(), k.del.clear();
        for (std::size_t i = 0; i < m.name.size(); i++)
          if (!m.del[i]) k.name.push_back(m.name[i]), k.num.push_back(m.num[i]), k.del.push_back(false);
        m = k;
      }
    }
    bool last = batch == z.batches - 1;
    const auto names = m.names(), nums = m.nums();
    expect_index("NAMES.ntx", names, false, last);
    expect_index("NUMS.ntx", nums, false, last);
    ASSERT_FALSE(::testing::Test::HasFailure());
    // Navigation in both orders, both ways.
    EXPECT_EQ(walk_numbers(), m.visible(names));
    auto back = walk_back();
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, m.visible(names));
    Ntxselect("NUMS");
    EXPECT_EQ(walk_numbers(), m.visible(nums));
    Ntxselect("NAMES");
    // Seeks of whole keys and leading parts against a binary search.
    for (int t = 0; t < 50 && !names.empty(); t++) {
      std::string text = t % 2 ? names[rand() % names.size()].first : random_name();
      if (t % 5 == 0) text = text.substr(0, 1);
      auto it = std::lower_bound(names.begin(), names.end(), text,
                                 [](const Entry& e, const std::string& x) { return e.first.compare(0, x.size(), x) < 0; });
      while (it != names.end() && m.del[it->second - 1] && it->first.compare(0, text.size(), text) == 0) ++it;
      bool found = it != names.end() && it->first.compare(0, text.size(), text) == 0;
      ASSERT_EQ(Ntxfind(text.c_str(), 1), found ? 1 : 0) << "[" << text << "]";
      if (found) {
        ASSERT_EQ(static_cast<std::uint32_t>(Dbfrecno()), it->second) << "[" << text << "]";
      }
    }
    ASSERT_FALSE(::testing::Test::HasFailure());
  }
  Dbf_close(nullptr);
  // Closed in order: reopening trusts both files, which still hold it all.
  expect_index("NAMES.ntx", m.names(), false, false);
  std::string before = slurp("NAMES.ntx");
  Dbfuse("T", "NAMES*NUMS", "NAME*NUM", 0);
  Dbf_close(nullptr);
  EXPECT_EQ(slurp("NAMES.ntx").substr(286), before.substr(286));
}

}  // namespace

TEST_F(Keys, RandomChangesFullPages) { random_changes({10, 3000, 6, 400, true}, 1); }
TEST_F(Keys, RandomChangesSmallPages) { random_changes({100, 600, 6, 300, true}, 2); }
TEST_F(Keys, RandomChangesTwoKeysAPage) { random_changes({330, 60, 8, 80, true}, 3); }
TEST_F(Keys, RandomChangesBigTable) { random_changes({10, 100000, 1, 1000, false}, 4); }

TEST_F(Keys, PagesLeftEmptyArePassedOver) {
  // Two keys a page: moving every key to the far end empties the leaves
  // on the left one after the other.
  std::vector<std::vector<std::string>> recs;
  for (int i = 0; i < 40; i++) recs.push_back({k10(i)});
  make_table("T", {{"NAME", 'C', 330}}, recs);
  Dbfuse("T", "T", "NAME", 0);
  std::vector<Entry> want;
  for (int i = 0; i < 40; i++) want.push_back({pad(k10(i), 330), static_cast<std::uint32_t>(i + 1)});
  for (int i = 0; i < 40; i++) {
    Dbfgoto(i + 1);
    std::string z = "Z" + k10(i);
    Putfld("NAME", 0, z.c_str());
    Dbfwrite();
    want[i].first = pad(z, 330);
    if (i % 7 == 0 || i >= 36) {
      SCOPED_TRACE(i);
      expect_index("T.ntx", want, false, i % 14 == 0 || i == 39);
      std::vector<int> order;
      for (int j = i + 2; j <= 40; j++) order.push_back(j);
      for (int j = 1; j <= i + 1; j++) order.push_back(j);
      EXPECT_EQ(walk_numbers(), order);
      auto back = walk_back();
      std::reverse(back.begin(), back.end());
      EXPECT_EQ(back, order);
      EXPECT_EQ(Ntxfind("Z", 1), 1);
      EXPECT_EQ(Dbfrecno(), 1);
      if (i < 39) {
        EXPECT_EQ(Ntxfind("K", 1), 1);
        EXPECT_EQ(Dbfrecno(), i + 2);
      }
      if (HasFailure()) return;
    }
  }
  // Empty leaves stand in the tree now, yet every leaf is at one depth.
  std::string b = slurp("T.ntx");
  int empty = 0;
  for (std::size_t p = 1024; p < b.size(); p += 1024)
    if (g16(b, p) == 0) empty++;
  EXPECT_GT(empty, 0);
}

TEST_F(Keys, RootLeftWithoutKeysGivesWayToItsChild) {
  // A file of another writer: a root with one key over two empty leaves.
  make_table("T", {{"NAME", 'C', 10}}, {{"B"}});
  std::string dbf = slurp("T.dbf");
  const Layout l = ntx_layout(10);
  std::string b(4 * 1024, '\0');
  char* p = b.data();
  ntx_header_make(p, 10, "NAME");
  wr32(p + H_ROOT, 3072);
  const int stamp[] = {1, 2, 3, 12, 13, 14};
  for (int i = 0; i < 6; i++) p[H_STAMP + i] = dbf[stamp[i]];
  for (int pg = 1; pg <= 3; pg++) ntx_page_clear(p + pg * 1024, l);
  char* root = p + 3072;
  wr16(root, 1);
  wr32(ntx_entry(root, 1), 1024);
  wr32(ntx_entry(root, 1) + 4, 1);
  std::memcpy(ntx_entry(root, 1) + 8, pad("B", 10).data(), 10);
  wr32(ntx_entry(root, 2), 2048);
  spit("T.ntx", b);
  Dbfuse("T", "T", "NAME", 0);
  EXPECT_EQ(walk_numbers(), (std::vector<int>{1}));
  Dbfgoto(1);
  Putfld("NAME", 0, "C");
  Dbfwrite();
  // The empty root is gone: its one child is the root now, one level.
  EXPECT_EQ(Curslot->ctrl->top->down, nullptr);
  EXPECT_EQ(walk_numbers(), (std::vector<int>{1}));
  EXPECT_EQ(Ntxfind("C", 1), 1);
  Dbf_close(nullptr);
  Walk w = walk_file("T.ntx");
  EXPECT_EQ(w.root, 2048u);
  EXPECT_EQ(w.depth, 1);
  expect_index("T.ntx", {{pad("C", 10), 1}});
}
