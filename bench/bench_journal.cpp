// What the journal costs an insert: inserts at the same places in the same
// tables of 1,000 and 100,000 records, with the journal and without it,
// in turns in this process. An open table keeps its journal between
// inserts, so a session pays for making it once: that first insert is
// measured apart from the others.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "benchutil.h"
#include "platform/console.h"
#include "table/dbf.h"
#include "table/journal.h"

namespace {

using benchutil::figure;
using benchutil::now;
namespace fs = std::filesystem;

constexpr int kRounds = 7;

struct Times {
  double first, rest;  // the first insert of an open table, and the others
};

// A round: the table as built, opened, inserts at the given places.
Times round(const std::vector<int>& at) {
  fs::copy_file("base.dbf", "t.dbf", fs::copy_options::overwrite_existing);
  Dbfuse("t", nullptr, nullptr, 0);
  Times t{0, 0};
  for (std::size_t i = 0; i < at.size(); i++) {
    Dbfgoto(at[i]);
    benchutil::fill(static_cast<int>(i), static_cast<long>(i));
    double s = now();
    Dbfinsert(at[i]);
    double e = now() - s;
    if (i == 0) t.first = e;
    else t.rest += e;
  }
  Dbf_close(nullptr);
  return t;
}

void measure(int records, int inserts, const char* tag) {
  Dbf_creat("base", "NAME,,C,20;CITY,,C,15;SUMMA,,N,10,2;BORN,,D;CODE,,C,6");
  Dbfuse("base", nullptr, nullptr, 0);
  for (int i = 1; i <= records; i++) {
    benchutil::fill(i, i);
    Dbfappend();
  }
  Dbf_close(nullptr);
  std::vector<int> at;
  for (int i = 0; i < inserts; i++) at.push_back(1 + static_cast<int>(benchutil::next() % records));

  // The best of the rounds of each, taken in turns.
  Times best[2] = {{1e9, 1e9}, {1e9, 1e9}};
  for (int r = 0; r < kRounds; r++) {
    for (int with = 0; with < 2; with++) {
      Dbfjournal = with;
      Times t = round(at);
      if (t.first < best[with].first) best[with].first = t.first;
      if (t.rest < best[with].rest) best[with].rest = t.rest;
    }
  }
  Dbfjournal = 1;
  double ratio = best[1].rest / best[0].rest;
  figure(std::string("insert_journal_cost_") + tag, ratio, "ratio");
  figure(std::string("insert_us_") + tag, best[0].rest / (inserts - 1) * 1e6, "us");
  figure(std::string("insert_journal_first_extra_us_") + tag, (best[1].first - best[0].first) * 1e6, "us");
  static double worst = 0;
  if (ratio > worst) worst = ratio;
  if (records >= 100000) figure("insert_journal_cost", worst, "ratio");
}

}  // namespace

int main() {
  console_headless();
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/benchjournal.XXXXXX";
  if (!mkdtemp(tmpl.data())) return 1;
  fs::current_path(tmpl);
  measure(1000, 400, "1k");
  measure(100000, 30, "100k");
  fs::current_path("/");
  fs::remove_all(tmpl);
  return 0;
}
