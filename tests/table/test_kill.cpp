// Runs killed with SIGKILL at many points of an index rebuild, appends, an
// insert and a pack: the table opens afterwards, no record it held is
// missing as this engine, dbfread and python3-dbf see it, and no index
// whose stamp vouches for it disagrees with the table. An insert or a
// pack is all or nothing: after the next open the table is exactly the
// one before or the one after, record by record, for all three readers,
// also when that open is killed while it finishes the operation.
#include <algorithm>
#include <map>
#include <set>

#include "index/ixtest.h"
#include "index/sort.h"
#include "killcheck.h"
#include "killtest.h"
#include "platform/files.h"
#include "table/journal.h"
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

// A record in file order: marked deleted or not, and its fields.
struct Rec {
  bool deleted;
  std::string line;
  bool operator==(const Rec& o) const { return deleted == o.deleted && line == o.line; }
};
using State = std::vector<Rec>;

constexpr int kWideRecords = 700;  // of 1017 bytes: about 2.7 chunks of a pack

std::string filler(int i, int f) { return std::string(1, static_cast<char>('a' + f)) + std::to_string(i * f); }
std::string wide_line(int i) {
  std::string l = line_of(name_of(i), code_of(i));
  for (int f = 1; f <= 4; f++) l += "|" + ixtest::pad(filler(i, f), 250);
  return l;
}

std::set<int> deleted_thirds(int n) {
  std::set<int> out;
  for (int i = 3; i <= n; i += 3) out.insert(i);
  return out;
}
State state_of(const std::vector<std::string>& lines, const std::set<int>& deleted) {
  State s;
  for (std::size_t i = 0; i < lines.size(); i++) s.push_back({deleted.count(static_cast<int>(i) + 1) > 0, lines[i]});
  return s;
}
State live(const State& s) {
  State out;
  for (const Rec& r : s)
    if (!r.deleted) out.push_back(r);
  return out;
}
std::vector<std::string> lines_of(const State& s, bool deleted) {
  std::vector<std::string> out;
  for (const Rec& r : s)
    if (r.deleted == deleted) out.push_back(r.line);
  return out;
}

// Where a state parts from the two it should be one of.
std::string describe(const State& got, const State& before, const State& after) {
  auto first_difference = [&](const State& want) {
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) i++;
    return i;
  };
  std::size_t b = first_difference(before), a = first_difference(after);
  std::size_t at = std::max(a, b);
  return std::to_string(got.size()) + " records (before " + std::to_string(before.size()) + ", after " +
         std::to_string(after.size()) + "); the first difference at record " + std::to_string(at + 1) +
         (at < got.size() ? ": " + got[at].line.substr(0, 20) : "");
}

// Every record as python3-dbf reads it, in file order.
State pydbf_state(const std::string& file) {
  int st = -1;
  std::string out = oracle("pydbf_dump.py", file, &st);
  EXPECT_EQ(st, 0) << "python3-dbf cannot read the table: " << out.substr(out.size() > 600 ? out.size() - 600 : 0);
  State s;
  for (auto& l : lines(out))
    if (l.size() >= 2 && (l[0] == '*' || l[0] == ' ') && l[1] == ' ') s.push_back({l[0] == '*', l.substr(2)});
  return s;
}

// Every record as this engine reads it after opening the table with both
// indexes, which must each walk the live records once in key order. Runs
// in a child: a table that does not open ends that run, not the test.
State engine_state(bool* opened) {
  CapturedExit r = capture_exit([] {
    Ntxprogress = 0;
    Dbfuse("T", "A*B", "NAME*CODE", 0);
    std::vector<std::string> live;
    for (int i = 1; i <= Dbfreccount(); i++) {
      Dbfgoto(i);
      std::printf("%c %s\n", Curarea->deleted ? 'D' : 'R', current_line().c_str());
      if (!Curarea->deleted) live.push_back(current_line());
    }
    for (const char* ix : {"A", "B"}) {
      Ntxselect(ix);
      std::vector<std::string> order, keys;
      for (Ntxtop(); !Dbfeof(); Ntxskip(+1)) {
        order.push_back(current_line());
        keys.push_back(Ntxkey());
      }
      bool sorted = std::is_sorted(keys.begin(), keys.end());
      std::sort(order.begin(), order.end());
      std::sort(live.begin(), live.end());
      std::printf("W %s %s\n", ix, sorted && order == live ? "ok" : "bad");
    }
    Dbf_close(nullptr);
  });
  *opened = r.status == 200;
  EXPECT_EQ(r.status, 200) << r.out.substr(0, 2000);
  State s;
  for (auto& l : lines(r.out)) {
    if (l.size() >= 2 && (l[0] == 'R' || l[0] == 'D') && l[1] == ' ') s.push_back({l[0] == 'D', l.substr(2)});
    if (l.rfind("W ", 0) == 0) {
      EXPECT_EQ(l.substr(4), "ok") << "index " << l.substr(2, 1) << " walks wrong";
    }
  }
  return s;
}

// The live records of engine_state, in record order.
std::vector<std::string> engine_records(bool* opened) {
  std::vector<std::string> live;
  for (const Rec& r : engine_state(opened))
    if (!r.deleted) live.push_back(r.line);
  return live;
}

// Whether T.jnl holds an operation still to finish.
bool journal_pending() {
  int fd = file_open("T.jnl", false);
  if (fd < 0) return false;
  DbfJournal j{};
  bool damaged = false;
  bool pending = jnl_read(fd, &j, &damaged);
  jnl_free(&j);
  file_close(fd);
  EXPECT_FALSE(damaged);
  return pending;
}

// What the kills of an operation found.
struct Exact {
  int points = 0, cuts = 0, pending = 0, before = 0, after = 0;
};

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
  bool wide = false;

  void SetUp() override {
    if (killtest::run_killed([] {}, [] {}, -1).status == killtest::kUntraceable)
      GTEST_SKIP() << "the system does not let the test trace its child";
    Ntxprogress = 0;
    build(kRecords);
  }
  // Table T of n records with its indexes A on NAME and B on CODE; wide
  // ones have four fields of 250 more.
  void build(int n, bool wide_records = false) {
    records = n;
    wide = wide_records;
    std::vector<std::vector<std::string>> recs;
    std::vector<ixtest::Field> fields{{"NAME", 'C', 10}, {"CODE", 'C', 6}};
    for (const char* f : {"F1", "F2", "F3", "F4"})
      if (wide) fields.push_back({f, 'C', 250});
    for (int i = 1; i <= n; i++) {
      recs.push_back({name_of(i), code_of(i)});
      for (int f = 1; wide && f <= 4; f++) recs.back().push_back(filler(i, f));
    }
    ixtest::make_table("T", fields, recs);
    // The header counts the records, as every writer's does.
    std::string t = slurp("T.dbf");
    for (int i = 0; i < 4; i++) t[4 + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    spit("T.dbf", t);
    for (const char* f : {"A.ntx", "B.ntx", "T.jnl"}) std::filesystem::remove(f);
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
    std::filesystem::remove("T.jnl");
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
    for (int i = 1; i <= records; i++) out.push_back(wide ? wide_line(i) : line_of(name_of(i), code_of(i)));
    return out;
  }

  // Kills op at spread points; after each the table is opened as a
  // writer would, and then it must be exactly before or after.
  Exact kill_exact(const char* who, const std::function<void()>& prepare, const std::function<void()>& op,
                   const State& before, const State& after, std::size_t most = kPoints) {
    Exact e;
    restore();
    killtest::Outcome full = killtest::run_killed(prepare, op, -1);
    EXPECT_EQ(full.status, 0) << who << " does not run to its end";
    EXPECT_FALSE(std::filesystem::exists("T.jnl")) << who << " leaves its journal";
    unsigned seed = 0;
    for (char c : std::string(who)) seed = seed * 31 + static_cast<unsigned char>(c);
    for (killtest::Point p : killtest::points(full.changes, most, seed)) {
      SCOPED_TRACE(std::string(who) + " killed at change " + std::to_string(p.at) + " of " +
                   std::to_string(full.changes.size()) + (p.cut ? ", a write cut" : ""));
      restore();
      killtest::Outcome o = killtest::run_killed(prepare, op, p.at, p.cut, seed + p.at);
      EXPECT_TRUE(o.killed);
      e.points++;
      e.cuts += o.cut;
      e.pending += journal_pending();
      int which = expect_exact(before, after, true);
      e.before += which == 1;
      e.after += which == 2;
    }
    std::printf("kill %s: %d points (%d cut a write, %d left an operation pending), %d found the table before, %d after\n",
                who, e.points, e.cuts, e.pending, e.before, e.after);
    return e;
  }

  // The table after the next open: 1 when it is the one before, 2 when
  // the one after, 0 when neither (a failure), as the engine, dbfread and
  // python3-dbf read it; the journal is gone and every index that passes
  // for current holds the table's keys.
  int expect_exact(const State& before, const State& after, bool outside) {
    bool opened = false;
    State inside = engine_state(&opened);
    if (!opened) return 0;
    EXPECT_FALSE(std::filesystem::exists("T.jnl")) << "the journal outlived the open";
    killcheck::TableFile file("T.dbf");
    EXPECT_TRUE(killcheck::check_index(file, "A.ntx", 1, 10)) << "index A is not current after the open";
    EXPECT_TRUE(killcheck::check_index(file, "B.ntx", 11, 6)) << "index B is not current after the open";
    int which = inside == before ? 1 : inside == after ? 2 : 0;
    EXPECT_NE(which, 0) << "the engine finds neither the table before nor the one after: " << describe(inside, before, after);
    const State& want = which == 2 ? after : before;
    EXPECT_EQ(dbfread_records("T.dbf"), lines_of(want, false)) << "dbfread";
    EXPECT_EQ(dbfread_records("T.dbf", 'D'), lines_of(want, true)) << "dbfread, records marked deleted";
    if (outside) {
      EXPECT_TRUE(pydbf_state("T.dbf") == want) << "python3-dbf";
    }
    return which;
  }

  // The prepares and operations of the tests.
  static std::function<void()> open_at(int n) {
    return [n] {
      Dbfuse("T", "A*B", "NAME*CODE", 0);
      Dbfgoto(n);
    };
  }
  static std::function<void()> insert_at(int n) {
    return [n] {
      Dbfblank();
      Putfld("NAME", 0, "Inserted");
      Putfld("CODE", 0, "NEW");
      Dbfinsert(n);
      Dbf_close(nullptr);
    };
  }
  static std::function<void()> delete_thirds(int n, bool indexed) {
    return [n, indexed] {
      if (indexed) Dbfuse("T", "A*B", "NAME*CODE", 0);
      else Dbfuse("T", nullptr, nullptr, 0);
      for (int i = 3; i <= n; i += 3) {
        Dbfgoto(i);
        Dbfdel();
      }
    };
  }
  static std::function<void()> pack() {
    return [] {
      Dbfpack();
      Dbf_close(nullptr);
    };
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
// than one chunk (fewer points there: each costs more).
TEST_F(KillTest, Insert) {
  for (int n : {kRecords, 4 * kRecords}) {
    SCOPED_TRACE(std::to_string(n) + " records");
    if (n != records) build(n);
    State before = state_of(all_lines(), {}), after = before;
    after.insert(after.begin() + 6, Rec{false, line_of("Inserted", "NEW")});
    Exact e = kill_exact("insert", open_at(7), insert_at(7), before, after, n == kRecords ? kPoints : kPoints / 3);
    EXPECT_GT(e.after, 0);
  }
}

TEST_F(KillTest, Pack) {
  State before = state_of(all_lines(), deleted_thirds(kRecords)), after = live(before);
  Exact e = kill_exact("pack", delete_thirds(kRecords, true), pack(), before, after);
  EXPECT_GT(e.before, 0);
  EXPECT_GT(e.after, 0);
}

// Wide records (over 1000 bytes, so most straddle a page) and more of them
// than one chunk of the pack moves: every change of the pack is a point.
TEST_F(KillTest, PackInChunks) {
  build(kWideRecords, true);
  State before = state_of(all_lines(), deleted_thirds(kWideRecords)), after = live(before);
  Exact e = kill_exact("pack in chunks", delete_thirds(kWideRecords, false), pack(), before, after, 200);
  EXPECT_GT(e.before, 0);
  EXPECT_GT(e.after, 0);
}

// The open that finishes an operation is killed in turn, at each of its
// changes: the open after it still finishes it, so going on is the same
// whatever was done of it before.
TEST_F(KillTest, FinishingKilled) {
  struct Case {
    const char* who;
    bool wide;
    std::function<void()> prepare, op;
  };
  const Case cases[] = {{"insert", false, open_at(7), insert_at(7)},
                        {"pack in chunks", true, delete_thirds(kWideRecords, false), pack()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    build(c.wide ? kWideRecords : kRecords, c.wide);
    State before = state_of(all_lines(), c.wide ? deleted_thirds(kWideRecords) : std::set<int>{});
    State after = before;
    if (c.wide) after = live(before);
    else after.insert(after.begin() + 6, Rec{false, line_of("Inserted", "NEW")});
    restore();
    killtest::Outcome full = killtest::run_killed(c.prepare, c.op, -1);
    ASSERT_EQ(full.status, 0);
    // Kills that leave the operation pending, spread over its moves.
    int pending = 0, finishings = 0;
    for (killtest::Point p : killtest::points(full.changes, 12, 5)) {
      restore();
      killtest::run_killed(c.prepare, c.op, p.at, p.cut, 11 + p.at);
      if (!journal_pending()) continue;
      if (pending++ == 3) break;
      std::map<std::string, std::string> left;
      for (const char* f : {"T.dbf", "T.jnl", "A.ntx", "B.ntx"})
        if (std::filesystem::exists(f)) left[f] = slurp(f);
      auto back = [&] {
        for (const char* f : {"A.ntx", "B.ntx"})
          if (!left.count(f)) std::filesystem::remove(f);
        for (auto& [f, b] : left) spit(f, b);
      };
      auto reopen = [] {
        Dbfuse("T", nullptr, nullptr, 0);
        Dbf_close(nullptr);
      };
      back();
      killtest::Outcome fin = killtest::run_killed([] {}, reopen, -1);
      ASSERT_EQ(fin.status, 0);
      EXPECT_FALSE(std::filesystem::exists("T.jnl"));
      for (killtest::Point q : killtest::points(fin.changes, 40, 9)) {
        SCOPED_TRACE(std::string("killed at change ") + std::to_string(p.at) + (p.cut ? " (cut)" : "") +
                     ", its finishing at change " + std::to_string(q.at) + " of " +
                     std::to_string(fin.changes.size()) + (q.cut ? " (cut)" : ""));
        back();
        EXPECT_TRUE(killtest::run_killed([] {}, reopen, q.at, q.cut, 3 + q.at).killed);
        finishings++;
        expect_exact(before, after, false);
      }
    }
    EXPECT_GT(pending, 0) << "no kill left the operation pending";
    std::printf("kill the finishing of %s: %d kills left it pending, %d finishings killed\n", c.who,
                std::min(pending, 3), finishings);
  }
}

}  // namespace
