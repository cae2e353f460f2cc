// The two programs as whole processes, run from a key script on a table of
// a million records, each beside its anchor measured the same way in the
// same run: cat of the bytes a transfer reads and writes, or a key-order
// walk of the index (this program started again with "walk").
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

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

Run best(const std::vector<std::string>& argv) {
  Run b{1e9, 0};
  for (int i = 0; i < kRounds; i++) {
    Run r = spawn(argv, argv[0] == "cat");
    if (r.seconds < b.seconds) b.seconds = r.seconds;
    if (r.peak_kb > b.peak_kb) b.peak_kb = r.peak_kb;
  }
  return b;
}

void report(const char* name, const Run& work, const Run& anchor, long lines) {
  std::string n = name;
  figure((n + "_vs_" + (n == "flatout_keyorder" ? "walk" : "cat")).c_str(), work.seconds / anchor.seconds,
         "ratio");
  figure((n + "_lines").c_str(), lines / work.seconds, "lines/s");
  figure((n + "_peak").c_str(), work.peak_kb / 1024.0, "MB");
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
  // The load's description: the export's fields again.
  benchutil::load_description();

  const std::string out = FLAT_FLATOUT, in = FLAT_FLATIN;
  spawn({out, "bench.dbf"});  // flatout.dbf, and the page cache warm

  Run plain = best({out, "bench.dbf"});
  Run cat = best({"cat", "bench.dbf", "bench.txt"});
  report("flatout", plain, cat, kRecords);

  Run filtered = best({out, "bench.dbf", "0", "CODE<100000"});
  cat = best({"cat", "bench.dbf", "bench.txt"});
  long passed = static_cast<long>(std::filesystem::file_size("bench.txt") / 61);
  report("flatout_filter", filtered, cat, passed);

  spawn({out, "bench.dbf", "CODE"});  // builds bench.ntx
  Run keyorder = best({out, "bench.dbf", "CODE"});
  Run walked = best({self, "walk", "bench", "CODE"});
  report("flatout_keyorder", keyorder, walked, kRecords);

  spawn({out, "bench.dbf"});
  std::filesystem::rename("bench.txt", "load.txt");
  Run load = best({in, "load.txt"});
  cat = best({"cat", "load.txt", "load.dbf"});
  report("flatin", load, cat, kRecords);

  std::filesystem::current_path("/");
  std::filesystem::remove_all(tmpl);
  return 0;
}
