// Runs killed with SIGKILL at many points of an index rebuild, appends, an
// insert and a pack: the table opens afterwards, no record it held is
// missing as this engine, dbfread and python3-dbf see it, and no index
// whose stamp vouches for it disagrees with the table.
#include <algorithm>
#include <map>
#include <set>

#include "index/ixtest.h"
#include "index/sort.h"
#include "killcheck.h"
#include "killtest.h"
#include "tabletest.h"

using namespace tabletest;

namespace {

constexpr int kRecords = 1000;
constexpr std::size_t kPoints = 40;  // per operation at most

std::string name_of(int i) { return "N" + std::to_string(i * 7919 % 10007); }
std::string code_of(int i) { return "C" + std::to_string(i); }
std::string line_of(const std::string& name, const std::string& code) {
  return ixtest::pad(name, 10) + "|" + ixtest::pad(code, 6);
}

// The live records as python3-dbf reads them: it goes by the header's
// record count, and refuses a record that begins with neither a blank nor
// "*" within it.
std::vector<std::string> pydbf_records(const std::string& file) {
  int st = -1;
  std::string out = oracle("pydbf_dump.py", file, &st);
  EXPECT_EQ(st, 0) << "python3-dbf cannot read the table: " << out.substr(out.size() > 600 ? out.size() - 600 : 0);
  std::vector<std::string> live;
  for (auto& l : lines(out))
    if (l.rfind("  ", 0) == 0) live.push_back(l.substr(2));
  return live;
}

// The records as this engine sees them after opening the table with both
// indexes, in record order; each index is walked and must visit every live
// record once in key order. Runs in a child: a table that does not open
// ends that run, not the test.
std::vector<std::string> engine_records(bool* opened) {
  CapturedExit r = capture_exit([] {
    Ntxprogress = 0;
    Dbfuse("T", "A*B", "NAME*CODE", 0);
    std::vector<std::string> live;
    for (int i = 1; i <= Dbfreccount(); i++) {
      Dbfgoto(i);
      if (!Curarea->deleted) live.push_back(current_line());
    }
    for (const char* ix : {"A", "B"}) {
      Ntxselect(ix);
      std::vector<std::string> order;
      std::vector<std::string> keys;
      for (Ntxtop(); !Dbfeof(); Ntxskip(+1)) {
        order.push_back(current_line());
        keys.push_back(Ntxkey());
      }
      bool sorted = std::is_sorted(keys.begin(), keys.end());
      std::vector<std::string> a = order, b = live;
      std::sort(a.begin(), a.end());
      std::sort(b.begin(), b.end());
      std::printf("W %s %s\n", ix, sorted && a == b ? "ok" : "bad");
    }
    for (auto& l : live) std::printf("R %s\n", l.c_str());
    Dbf_close(nullptr);
  });
  *opened = r.status == 200;
  EXPECT_EQ(r.status, 200) << r.out;
  std::vector<std::string> out;
  for (auto& l : lines(r.out)) {
    if (l.rfind("R ", 0) == 0) out.push_back(l.substr(2));
    if (l.rfind("W ", 0) == 0) {
      EXPECT_EQ(l.substr(4), "ok") << "index " << l.substr(2, 1) << " walks wrong";
    }
  }
  return out;
}

// How the records after a kill relate to those before.
struct Tally {
  int points = 0, cuts = 0, checked = 0, twice = 0, mixed = 0;
};

void compare(const std::vector<std::string>& before, const std::vector<std::string>& extra,
             const std::vector<std::string>& after, const char* who, bool* twice, bool* mixed) {
  std::map<std::string, int> seen;
  for (auto& l : after) seen[l]++;
  std::set<std::string> known(before.begin(), before.end());
  known.insert(extra.begin(), extra.end());
  for (auto& l : before) {
    auto at = seen.find(l);
    EXPECT_TRUE(at != seen.end()) << who << " lost the record " << l;
  }
  for (auto& [l, n] : seen) {
    if (known.count(l) && n > 1) *twice = true;
    if (!known.count(l)) *mixed = true;
  }
}

struct KillTest : TableTest {
  std::map<std::string, std::string> saved;  // the files before each run

  int records = 0;

  void SetUp() override {
    if (killtest::run_killed([] {}, [] {}, -1).status == killtest::kUntraceable)
      GTEST_SKIP() << "the system does not let the test trace its child";
    Ntxprogress = 0;
    build(kRecords);
  }
  // Table T of n records with its indexes A on NAME and B on CODE.
  void build(int n) {
    records = n;
    std::vector<std::vector<std::string>> recs;
    for (int i = 1; i <= n; i++) recs.push_back({name_of(i), code_of(i)});
    ixtest::make_table("T", {{"NAME", 'C', 10}, {"CODE", 'C', 6}}, recs);
    // The header counts the records, as every writer's does.
    std::string t = slurp("T.dbf");
    for (int i = 0; i < 4; i++) t[4 + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    spit("T.dbf", t);
    std::filesystem::remove("A.ntx");
    std::filesystem::remove("B.ntx");
    Dbfuse("T", "A*B", "NAME*CODE", 0);
    Dbf_close(nullptr);
    saved.clear();
    for (const char* f : {"T.dbf", "A.ntx", "B.ntx"}) saved[f] = slurp(f);
  }
  void TearDown() override {
    Ntxprogress = 1;
    TableTest::TearDown();
  }
  void restore() {
    for (const char* f : {"A.ntx", "B.ntx"})
      if (!saved.count(f)) std::filesystem::remove(f);
    for (auto& [f, b] : saved) spit(f, b);
  }

  // Kills op at spread points; check() looks at what each kill left.
  Tally kill_runs(const char* who, const std::function<void()>& prepare, const std::function<void()>& op,
                  const std::vector<std::string>& before, const std::vector<std::string>& extra,
                  const std::function<void(const std::vector<std::string>&, const std::vector<std::string>&)>&
                      exact = nullptr,
                  std::size_t most = kPoints) {
    Tally t;
    restore();
    killtest::Outcome full = killtest::run_killed(prepare, op, -1);
    EXPECT_EQ(full.status, 0) << who << " does not run to its end";
    EXPECT_GT(full.changes.size(), 3u) << who;
    unsigned seed = 0;
    for (char c : std::string(who)) seed = seed * 31 + static_cast<unsigned char>(c);
    for (killtest::Point p : killtest::points(full.changes, most, seed)) {
      long at = p.at;
      SCOPED_TRACE(std::string(who) + " killed at change " + std::to_string(at) + " of " +
                   std::to_string(full.changes.size()) + (p.cut ? ", a write cut" : ""));
      restore();
      killtest::Outcome o = killtest::run_killed(prepare, op, at, p.cut, seed + at);
      EXPECT_TRUE(o.killed);
      t.points++;
      t.cuts += o.cut;
      killcheck::TableFile file("T.dbf");
      t.checked += killcheck::check_index(file, "A.ntx", 1, 10);
      t.checked += killcheck::check_index(file, "B.ntx", 11, 6);
      std::vector<std::string> outside = dbfread_records("T.dbf");
      std::vector<std::string> counted = pydbf_records("T.dbf");
      bool opened = false;
      std::vector<std::string> inside = engine_records(&opened);
      if (!opened) continue;
      bool twice = false, mixed = false;
      compare(before, extra, outside, "dbfread", &twice, &mixed);
      compare(before, extra, inside, "the engine", &twice, &mixed);
      compare(before, extra, counted, "python3-dbf", &twice, &mixed);
      t.twice += twice;
      t.mixed += mixed;
      if (exact) exact(inside, outside);
    }
    std::printf("kill %s: %d points (%d cut a write), %d indexes stamped current checked, %d left a record twice, "
                "%d left a record mixed of two\n",
                who, t.points, t.cuts, t.checked, t.twice, t.mixed);
    return t;
  }

  std::vector<std::string> all_lines() const {
    std::vector<std::string> out;
    for (int i = 1; i <= records; i++) out.push_back(line_of(name_of(i), code_of(i)));
    return out;
  }
};

// Both index files built anew while the table opens: one missing, one
// whose table has grown since (rebuilt through its open handle).
TEST_F(KillTest, Rebuild) {
  saved.erase("A.ntx");  // restore() removes it
  std::string grown = saved["T.dbf"];
  grown.insert(grown.size() - 1, " " + ixtest::pad("Nlast", 10) + ixtest::pad("Clast", 6));
  grown[4] = static_cast<char>((kRecords + 1) & 0xFF);
  grown[5] = static_cast<char>((kRecords + 1) >> 8);
  saved["T.dbf"] = grown;
  auto before = all_lines();
  before.push_back(line_of("Nlast", "Clast"));
  Tally t = kill_runs(
      "rebuild", [] { Sortbudget = 4096; }, [] {
        Dbfuse("T", "A*B", "NAME*CODE", 0);
        Dbf_close(nullptr);
      },
      before, {}, [&](const std::vector<std::string>& inside, const std::vector<std::string>& outside) {
        EXPECT_EQ(inside, before);
        EXPECT_EQ(outside, before);
      });
  EXPECT_EQ(t.twice + t.mixed, 0);
}

// Appends with both indexes open: the records before stay, and of the new
// ones a first part is there, as both readers see it.
TEST_F(KillTest, Appends) {
  auto before = all_lines();
  std::vector<std::string> added;
  for (int i = 1; i <= 6; i++) added.push_back(line_of("Added", "X" + std::to_string(i)));
  kill_runs(
      "appends", [] { Dbfuse("T", "A*B", "NAME*CODE", 0); },
      [] {
        for (int i = 1; i <= 6; i++) {
          Dbfblank();
          Putfld("NAME", 0, "Added");
          Putfld("CODE", 0, ("X" + std::to_string(i)).c_str());
          Dbfappend();
        }
        Dbf_close(nullptr);
      },
      before, added, [&](const std::vector<std::string>& inside, const std::vector<std::string>& outside) {
        ASSERT_GE(inside.size(), before.size());
        ASSERT_GE(outside.size(), before.size());
        std::size_t in = inside.size() - before.size(), out = outside.size() - before.size();
        std::vector<std::string> want = before;
        want.insert(want.end(), added.begin(), added.begin() + std::min(in, added.size()));
        EXPECT_EQ(inside, want);
        EXPECT_TRUE(out == in || out + 1 == in) << "dbfread sees " << out << " new records, the engine " << in;
        want.resize(before.size() + std::min(out, in));
        EXPECT_EQ(outside, want);
      });
}

// Near the top, so that most records move; the larger table moves in more
// than one read and write (fewer points there: each costs more).
TEST_F(KillTest, Insert) {
  for (int n : {kRecords, 4 * kRecords}) {
    SCOPED_TRACE(std::to_string(n) + " records");
    if (n != records) build(n);
    auto before = all_lines();
    std::string fresh = line_of("Inserted", "NEW");
    kill_runs(
        "insert",
        [] {
          Dbfuse("T", "A*B", "NAME*CODE", 0);
          Dbfgoto(7);
        },
        [] {
          Dbfblank();
          Putfld("NAME", 0, "Inserted");
          Putfld("CODE", 0, "NEW");
          Dbfinsert(7);
          Dbf_close(nullptr);
        },
        before, {fresh}, nullptr, n == kRecords ? kPoints : kPoints / 3);
  }
}

TEST_F(KillTest, Pack) {
  std::vector<std::string> before;
  for (int i = 1; i <= kRecords; i++)
    if (i % 3) before.push_back(line_of(name_of(i), code_of(i)));
  kill_runs(
      "pack",
      [] {
        Dbfuse("T", "A*B", "NAME*CODE", 0);
        for (int i = 3; i <= kRecords; i += 3) {
          Dbfgoto(i);
          Dbfdel();
        }
      },
      [] {
        Dbfpack();
        Dbf_close(nullptr);
      },
      before, {});
}

}  // namespace
