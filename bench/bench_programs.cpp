// The two programs as whole processes, run from a key script on a table of
// a million records, each beside its anchor measured the same way in the
// same run, the two taken in turns:
// - flatout_vs_copy, flatin_vs_copy: against `cat FROM > TO` of the file
//   the transfer reads, the copy a user would make;
// - flatout_filter_vs_export: a filter that passes about a ninth of the
//   records ("{" with the letter case folded) against the export of all;
// - flatout_keyorder_vs_recorder: key order, the index present, against
//   record order; _built_vs_recorder the same with the index built by
//   each run;
// - flatout_keyorder_vs_walk: against a walk of the index fetching every
//   field (this program started again with "walk"): what the export adds
//   to the library's key-order walk.
// The figures of earlier versions that set the programs beside cat
// writing into a pipe read by this program are retired: that anchor paid
// for the pipe as well, which a user's copy does not.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "benchutil.h"
#include "index/ntx.h"
#include "platform/console.h"
#include "table/dbf.h"

namespace {

using benchutil::figure;
using benchutil::now;
using benchutil::Run;
using benchutil::spawn;

constexpr int kRecords = 1000000;
constexpr int kRounds = 5;

struct Pair {
  Run work, anchor;
};

// The fastest of a few rounds of each, taken in turns, and the highest
// peaks; before (when given) runs ahead of each round of the work.
template <class Before>
Pair best(const std::vector<std::string>& work, const std::vector<std::string>& anchor, const char* anchor_to,
          Before before) {
  Pair b{{1e9, 0}, {1e9, 0}};
  for (int i = 0; i < kRounds; i++) {
    before();
    Run w = spawn(work);
    Run a = spawn(anchor, anchor_to);
    b.work.seconds = std::min(b.work.seconds, w.seconds);
    b.work.peak_kb = std::max(b.work.peak_kb, w.peak_kb);
    b.anchor.seconds = std::min(b.anchor.seconds, a.seconds);
    b.anchor.peak_kb = std::max(b.anchor.peak_kb, a.peak_kb);
  }
  return b;
}
Pair best(const std::vector<std::string>& work, const std::vector<std::string>& anchor,
          const char* anchor_to = nullptr) {
  return best(work, anchor, anchor_to, [] {});
}

void report(const std::string& name, const std::string& anchor, const Pair& p, long lines) {
  figure(name + "_vs_" + anchor, p.work.seconds / p.anchor.seconds, "ratio");
  figure(name + "_time", p.work.seconds * 1000, "ms");
  figure(name + "_" + anchor + "_time", p.anchor.seconds * 1000, "ms");
  figure(name + "_lines", lines / p.work.seconds, "lines/s");
  figure(name + "_peak", p.work.peak_kb / 1024.0, "MB");
}

// CODE in no order, for the index.
void fill(int i) { benchutil::fill(i, i * 7919L); }

// The anchor of the index order: every field of every record in key order.
int walk(const char* table, const char* key) {
  console_headless();
  long sum = 0;
  Dbfuse(table, table, key, 0);
  for (Ntxtop(); !Dbfeof(); Ntxskip(+1))
    for (int f = 1; f <= 5; f++) sum += static_cast<unsigned char>(Getfld("", f)[fldlen - 1]);
  Dbf_close(nullptr);
  return sum == 42 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  set_edition(Edition::flatout);
  if (argc == 4 && std::strcmp(argv[1], "walk") == 0) return walk(argv[2], argv[3]);
  console_headless();
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/benchprog.XXXXXX";
  if (!mkdtemp(tmpl.data())) return 1;
  std::filesystem::current_path(tmpl);
  std::string self = std::filesystem::canonical("/proc/self/exe").string();

  Dbf_creat("bench", "NAME,,C,20;CITY,,C,15;SUMMA,,N,10,2;BORN,,D;CODE,,C,6");
  Dbfuse("bench", nullptr, nullptr, 0);
  for (int i = 1; i <= kRecords; i++) {
    fill(i);
    Dbfappend();
  }
  Dbf_close(nullptr);
  benchutil::as_if_read_from_disk("bench.dbf");
  // The load's description: the export's fields again.
  benchutil::load_description();

  const std::string out = FLAT_FLATOUT, in = FLAT_FLATIN;
  spawn({out, "bench.dbf"});  // flatout.dbf, and the page cache warm

  Pair plain = best({out, "bench.dbf"}, {"cat", "bench.dbf"}, "copy.txt");
  report("flatout", "copy", plain, kRecords);
  std::uintmax_t line = std::filesystem::file_size("bench.txt") / kRecords;

  // "НОВ 1" is in the names of the records whose number starts with 1.
  const std::string filter = "NAME{НОВ 1";
  Pair filtered = best({out, "bench.dbf", "0", filter}, {out, "bench.dbf"});
  spawn({out, "bench.dbf", "0", filter});
  long passed = static_cast<long>(std::filesystem::file_size("bench.txt") / line);
  report("flatout_filter", "export", filtered, passed);

  spawn({out, "bench.dbf", "CODE"});  // builds bench.ntx
  Pair keyorder = best({out, "bench.dbf", "CODE"}, {out, "bench.dbf"});
  report("flatout_keyorder", "recorder", keyorder, kRecords);
  Pair walked = best({out, "bench.dbf", "CODE"}, {self, "walk", "bench", "CODE"});
  figure("flatout_keyorder_vs_walk", walked.work.seconds / walked.anchor.seconds, "ratio");
  Pair built = best({out, "bench.dbf", "CODE"}, {out, "bench.dbf"}, nullptr,
                    [] { std::filesystem::remove("bench.ntx"); });
  report("flatout_keyorder_built", "recorder", built, kRecords);

  spawn({out, "bench.dbf"});
  std::filesystem::rename("bench.txt", "load.txt");
  Pair load = best({in, "load.txt"}, {"cat", "load.txt"}, "copy.dbf");
  report("flatin", "copy", load, kRecords);

  std::filesystem::current_path("/");
  std::filesystem::remove_all(tmpl);
  return 0;
}
