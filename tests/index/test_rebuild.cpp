// Building index files: layout, page filling, the root, the sort, and the
// checks made before anything is written.
#include <dirent.h>

#include <cstdlib>

#include "index/format.h"
#include "index/reindex.h"
#include "index/sort.h"
#include "platform/video.h"
#include "screen/screen.h"
#include "ixtest.h"

using namespace ixtest;

namespace {

// Seeding on each call makes the table repeatable: equal n, seed and alphabet give equal records.
// Keys are 1 to 10 letters counted from 'A', and a small alphabet brings many duplicates.
std::vector<std::vector<std::string>> names(int n, unsigned seed = 1, int alphabet = 26) {
  std::vector<std::vector<std::string>> r;
  srand(seed);
  for (int i = 0; i < n; i++) {
    std::string s;
    int len = 1 + rand() % 10;
    for (int j = 0; j < len; j++) s += static_cast<char>('A' + rand() % alphabet);
    r.push_back({s});
  }
  return r;
}

// The entries an index on the first field must hold, in record order and not yet sorted. Keys are
// padded to the field length, and record numbers start at 1, so recs[0] becomes record 1.
std::vector<Entry> entries(const std::vector<std::vector<std::string>>& recs, int len) {
  std::vector<Entry> e;
  for (std::size_t i = 0; i < recs.size(); i++) e.push_back({pad(recs[i][0], len), static_cast<std::uint32_t>(i + 1)});
  return e;
}

struct Rebuild : IndexTest {};

}  // namespace

TEST_F(Rebuild, EmptyTableGivesHeaderAndEmptyRoot) {
  make_table("T", {{"NAME", 'C', 10}}, {});
  Dbfuse("T", "T", "NAME", 0);
  Dbf_close(nullptr);
  std::string b = slurp("T.ntx");
  ASSERT_EQ(b.size(), 2048u);
  Walk w = walk_file("T.ntx");
  EXPECT_EQ(w.error, "");
  EXPECT_EQ(w.root, 1024u);
  EXPECT_EQ(w.keysize, 10);
  EXPECT_EQ(w.maxkeys, 50);
  EXPECT_EQ(w.half, 25);
  EXPECT_EQ(w.expr, "NAME");
  EXPECT_EQ(g16(b, 1024), 0);
  // An entry takes 18 bytes here: a 4-byte child offset, a 4-byte record number and the 10-byte
  // key.
  EXPECT_EQ(g16(b, 12), 18);
  EXPECT_EQ(w.stamp, std::string(reinterpret_cast<char*>(Dbfstamp), 7));
  // Then the table's record count (none) and file length; the rest of the
  // header page is zero.
  EXPECT_EQ(g32(b, 286), 0u);
  EXPECT_EQ(g32(b, 290), slurp("T.dbf").size());
  EXPECT_EQ(g32(b, 294), 0u);
  EXPECT_EQ(b.substr(298, 726), std::string(726, '\0'));
}

TEST_F(Rebuild, CapacityFollowsTheKeySize) {
  struct {
    int k, m;
  } cases[] = {{10, 50}, {8, 54}, {30, 24}, {35, 20}, {100, 8}, {330, 2}, {1, 90}};
  for (auto c : cases) {
    EXPECT_EQ(ntx_maxkeys(c.k), c.m) << c.k;
    Layout l = ntx_layout(c.k);
    // A page has room for one entry more than its capacity. For keys of 10 bytes the entries begin
    // at 104, after the count word and 51 slot words, and 104 + 51 * 18 = 1022 still fits in 1024.
    EXPECT_LE(l.e0 + (l.maxkeys + 1) * l.item, 1024) << c.k;
  }
}

TEST_F(Rebuild, HundredRecordsGiveTwoLevels) {
  auto recs = names(100);
  make_table("T", {{"NAME", 'C', 10}}, recs);
  Dbfuse("T", "T", "NAME", 0);
  Dbf_close(nullptr);
  std::string b = slurp("T.ntx");
  ASSERT_EQ(b.size(), 5 * 1024u);
  // The header is followed by three leaves at 1024, 2048 and 3072, and the root comes last at
  // 4096. The root's two keys are entries of their own, not copies of leaf keys: 33 + 33 + 32 + 2
  // = 100.
  EXPECT_EQ(g32(b, 4), 4096u);
  EXPECT_EQ(g16(b, 1024), 33);
  EXPECT_EQ(g16(b, 2048), 33);
  EXPECT_EQ(g16(b, 3072), 32);
  EXPECT_EQ(g16(b, 4096), 2);
  // A freshly written page has its slots in order.
  for (int i = 1; i <= 51; i++) EXPECT_EQ(g16(b, 1024 + 2 * i), 4 + 100 + (i - 1) * 18);
  expect_index("T.ntx", entries(recs, 10), true);
}

TEST_F(Rebuild, EveryKeySizeAndCountGivesASoundTree) {
  // Small pages make deep trees and odd fillings; the root is always the
  // page written last.
  for (int k : {330, 150, 60, 10}) {
    for (int n : {0, 1, 2, 3, 4, 7, 8, 13, 30, 64, 777}) {
      SCOPED_TRACE("key " + std::to_string(k) + " records " + std::to_string(n));
      auto recs = names(n, n + k, 3);
      make_table("T", {{"NAME", 'C', k}}, recs);
      // The round before left a file of the same name; with it gone, the opening has to build a
      // new one.
      std::remove("T.ntx");
      Dbfuse("T", "T", "NAME", 0);
      EXPECT_EQ(walk_numbers().size(), static_cast<std::size_t>(n));
      Dbf_close(nullptr);
      expect_index("T.ntx", entries(recs, k), true, n == 4 || n == 7 || n == 777);
      if (HasFailure()) return;
    }
  }
}

TEST_F(Rebuild, EqualKeysComeInRecordOrder) {
  std::vector<std::vector<std::string>> recs;
  // Records 1, 4, 7 and so on up to 298 are OTHER and sort first; the 200 others are SAME. Within
  // each group only the record number can decide the order.
  for (int i = 0; i < 300; i++) recs.push_back({i % 3 ? "SAME" : "OTHER"});
  make_table("T", {{"NAME", 'C', 10}}, recs);
  Dbfuse("T", "T", "NAME", 0);
  std::vector<int> want;
  for (int i = 1; i <= 300; i++)
    if ((i - 1) % 3 == 0) want.push_back(i);
  for (int i = 1; i <= 300; i++)
    if ((i - 1) % 3) want.push_back(i);
  EXPECT_EQ(walk_numbers(), want);
  Dbf_close(nullptr);
  expect_index("T.ntx", entries(recs, 10), true);
}

TEST_F(Rebuild, SpilledRunsGiveTheSameFile) {
  auto recs = names(5000, 7);
  make_table("T", {{"NAME", 'C', 10}}, recs);
  Dbfuse("T", nullptr, nullptr, 0);
  // A, sorted with the usual budget, is the yardstick for B. An entry in the sort is 14 bytes, the
  // 10-byte key and a 4-byte record number, so with the small budget 5000 records make about 50
  // runs.
  Ntxrebuild("NAME", "A", 100, -1);
  std::size_t budget = Sortbudget;
  Sortbudget = 14 * 100;  // runs of 100 entries
  Ntxrebuild("NAME", "B", 100, -1);
  Sortbudget = budget;
  Dbf_close(nullptr);
  EXPECT_EQ(slurp("A.ntx"), slurp("B.ntx"));
  // The spill file was private: nothing but the tables and indexes here.
  std::vector<std::string> here;
  for (auto& e : std::filesystem::directory_iterator(".")) here.push_back(e.path().filename().string());
  std::sort(here.begin(), here.end());
  EXPECT_EQ(here, (std::vector<std::string>{"A.ntx", "B.ntx", "T.dbf"}));
}

// In place below a few thousand entries, by distribution into a second
// copy above; entries of every size the moves take apart.
TEST_F(Rebuild, SortMatchesAPlainSort) {
  for (int n : {3000, 20000})
  for (int es : {5, 9, 14, 20, 39}) {
    for (int alphabet : {1, 2, 256}) {
      std::vector<unsigned char> a;
      srand(es * alphabet + n);
      for (int i = 0; i < n * es; i++) a.push_back(static_cast<unsigned char>(rand() % alphabet));
      std::vector<std::string> want;
      for (int i = 0; i < n; i++) want.push_back(std::string(reinterpret_cast<char*>(&a[i * es]), es));
      std::sort(want.begin(), want.end(), [](const std::string& x, const std::string& y) {
        return std::memcmp(x.data(), y.data(), x.size()) < 0;
      });
      sort_entries(a.data(), n, es);
      for (int i = 0; i < n; i++)
        ASSERT_EQ(std::memcmp(&a[i * es], want[i].data(), es), 0) << es << " " << alphabet << " " << i;
    }
  }
}

// Runs of a few entries (sorted in place) and of thousands (sorted by
// distribution into a second copy of half the budget).
TEST_F(Rebuild, MergedRunsComeBackInOrder) {
  for (auto [budget_entries, n] : {std::pair{64, 2000}, std::pair{10000, 30000}}) {
    SCOPED_TRACE(n);
    SortState* s = nullptr;
    std::size_t budget = Sortbudget;
    Sortbudget = static_cast<std::size_t>(budget_entries) * 7;
    Sort_init(&s, n, 3);
    srand(3);
    for (int i = 1; i <= n; i++) {
      char key[3] = {static_cast<char>('a' + rand() % 5), static_cast<char>('a' + rand() % 5), 'x'};
      Sort_add(s, key, i);
    }
    Sortbudget = budget;
    Sort_first(s);
    EXPECT_GT(Sort_runs(s), 5);
    std::string last;
    int count = 0;
    while (const unsigned char* e = Sort_next(s)) {
      std::string cur(reinterpret_cast<const char*>(e), 7);
      EXPECT_LT(last, cur);
      last = cur;
      count++;
    }
    EXPECT_EQ(count, n);
    Sort_done(&s);
  }
}

TEST_F(Rebuild, KeepsTheCurrentRecordAndControllingIndex) {
  auto recs = names(50);
  make_table("T", {{"NAME", 'C', 10}, {"CITY", 'C', 5}}, recs);
  Dbfuse("T", "A*B", "NAME*CITY", 0);
  Dbfgoto(17);
  Ntxrebuild("NAME", "A", 100, -1);
  EXPECT_EQ(Dbfrecno(), 17);
  EXPECT_STREQ(Curslot->ctrl->name, "B");
  // Past the end flag set by a skip: every record is indexed all the same.
  Ntxbottom();
  Ntxskip(1);
  ASSERT_TRUE(Dbfeof());
  Ntxrebuild("NAME", "C", 100, -1);
  Dbf_close(nullptr);
  expect_index("C.ntx", entries(recs, 10), true);
}

TEST_F(Rebuild, OverlongKeyOrExpressionStopsBeforeAnyFile) {
  // A+B makes a key of 200 + 131 = 331 bytes, one over the limit, and A+C makes exactly 330.
  make_table("T", {{"A", 'C', 200}, {"B", 'C', 131}, {"C", 'C', 130}}, {{"x", "y", "z"}});
  auto key = capture_exit([] {
    Dbfuse("T", "K", "A+B", 0);
  });
  EXPECT_EQ(key.status, 4);
  EXPECT_NE(key.out.find("330"), std::string::npos) << key.out;
  EXPECT_FALSE(std::filesystem::exists("K.ntx"));
  // The header keeps 256 bytes for the expression with its closing NUL, so 256 characters are one
  // too many.
  std::string expr(256, 'A');
  auto longexpr = capture_exit([&] {
    Dbfuse("T", "L", expr.c_str(), 0);
  });
  EXPECT_EQ(longexpr.status, 4);
  EXPECT_FALSE(std::filesystem::exists("L.ntx"));
  // 330 bytes is the limit itself.
  Dbfuse("T", "M", "A+C", 0);
  Dbf_close(nullptr);
  expect_index("M.ntx", {{pad("x", 200) + pad("z", 130), 1}}, true);
}

TEST_F(Rebuild, ProgressWindowLeavesTheScreenAsItWas) {
  make_table("T", {{"NAME", 'C', 10}}, names(500));
  Dbfuse("T", nullptr, nullptr, 0);
  setcolor("Ж/С");
  // Row 22 is where the progress window draws its top border, so this text is lost unless the
  // window puts back what it covered.
  vprint(22, 0, "под окном", 80);
  const std::string before = headless_text();
  Ntxprogress = 1;
  Ntxrebuild("NAME", "P", 100, -1);
  EXPECT_EQ(headless_text(), before);
  EXPECT_STREQ(setcolor(nullptr), "Ж/С");
  Dbf_close(nullptr);
}

TEST_F(Rebuild, RebuildingAnOpenIndexByNameKeepsItsDescriptorRight) {
  auto recs = names(300, 5);
  make_table("T", {{"NAME", 'C', 10}}, recs);
  Dbfuse("T", "A", "NAME", 0);
  // Appends split pages and move the root; a rebuild then lays the same
  // keys out afresh in the file the descriptor has open.
  for (int i = 0; i < 200; i++) {
    std::string k = "N" + std::to_string(i);
    Dbfblank();
    Putfld("NAME", 0, k.c_str());
    Dbfappend();
    recs.push_back({k});
  }
  Dbfgoto(7);
  Ntxrebuild("NAME", "A", 100, -1);
  EXPECT_EQ(Dbfrecno(), 7);
  EXPECT_EQ(walk_numbers().size(), recs.size());
  // This append goes through the descriptor after the file was laid out anew. A root offset kept
  // from before the rebuild would send the key to the wrong page.
  Dbfblank();
  Putfld("NAME", 0, "ZZZ");
  Dbfappend();
  recs.push_back({"ZZZ"});
  Dbf_close(nullptr);
  expect_index("A.ntx", entries(recs, 10));
  // Closed in order: trusted on the next opening and still right.
  Dbfuse("T", "A", "NAME", 0);
  EXPECT_EQ(walk_numbers().size(), recs.size());
  // Another expression: the open index takes its parts and key size.
  Ntxrebuild("@2NAME", "A", 100, -1);
  EXPECT_EQ(Curslot->ctrl->keysize, 2);
  EXPECT_EQ(std::string(Ntxkey()).size(), 2u);
  EXPECT_EQ(walk_numbers().size(), recs.size());
  Dbf_close(nullptr);
  std::vector<Entry> two;
  for (auto& e : entries(recs, 10)) two.push_back({e.first.substr(0, 2), e.second});
  expect_index("A.ntx", two, true, false);
}

TEST_F(Rebuild, TreesBeyondThirtyTwoBitOffsetsAreRefused) {
  // 50 keys of 10 bytes a page: 4 GB at about 204 million keys; with two
  // keys a page the plan gives about one key a page.
  struct {
    std::int64_t total;
    int keysize;
    bool fits;
  } cases[] = {{0, 10, true},         {1000000, 10, true},  {204000000, 10, true},
               {204100000, 10, false}, {4000000, 330, true}, {4300000, 330, false}};
  // Only the arithmetic runs here, so no huge file is needed. At about one 1024-byte page a key,
  // 4000000 keys take some 4.10 GB, under the 4294967296 bytes a 32-bit offset can reach, while
  // 4300000 take 4.40 GB.
  for (auto c : cases) EXPECT_EQ(Reindex_fits(c.total, c.keysize), c.fits) << c.total << " " << c.keysize;
}

namespace {

std::string seen_screen;
int snap_at = 0;
// Installed as Ntxuserkey, this runs in the middle of a rebuild, while the progress window is
// still up. It copies the screen the first time record snap_at is current and then leaves the copy
// alone, so seen_screen must be emptied before each use.
int snapshot_key(const char*, Dstr*) {
  if (Dbfrecno() == snap_at && seen_screen.empty())
    seen_screen.assign(reinterpret_cast<const char*>(vid_bytes()), kVideoBytes);
  return 0;
}

}  // namespace

TEST_F(Rebuild, ProgressWindowWhileTheRecordsAreRead) {
  make_table("T", {{"NAME", 'C', 10}}, names(120));
  Dbfuse("T", nullptr, nullptr, 0);
  Ntxprogress = 1;
  Ntxuserkey = snapshot_key;
  seen_screen.clear();
  snap_at = 61;  // 60 records read, at 0.5 cells a record
  Ntxrebuild("#S+NAME", "P", 100, -1);
  Ntxuserkey = Ntxnokey;
  ASSERT_EQ(seen_screen.size(), static_cast<std::size_t>(kVideoBytes));
  auto ch = [&](int r, int c) { return static_cast<unsigned char>(seen_screen[r * 160 + c * 2]); };
  auto at = [&](int r, int c) { return static_cast<unsigned char>(seen_screen[r * 160 + c * 2 + 1]); };
  std::string top;
  for (int c = 6; c <= 72; c++) top += static_cast<char>(ch(22, c));
  // The frame is 67 cells wide, columns 6 to 72. Without the two corners and the 18-cell title, 47
  // cells are left for the line: 23 before the title and 24 after it.
  EXPECT_EQ(top, "┌" + std::string(23, '\xC4') + " Индексация P.ntx " + std::string(24, '\xC4') + "┐");
  std::string bar;
  for (int c = 10; c < 70; c++) bar += static_cast<char>(ch(23, c));
  // 120 records over 60 cells give half a cell each, so 60 records fill 30 cells, columns 10 to
  // 39, and the other 30 stay shaded.
  EXPECT_EQ(bar, std::string(30, '\xDB') + std::string(30, '\xB1'));
  EXPECT_EQ(at(23, 10), 0x1F);
  EXPECT_EQ(at(23, 39), 0x1F);
  Dbf_close(nullptr);
}
