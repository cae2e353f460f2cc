// Ten million records: a record-order export, a key-order export with the
// index present, the load of its text and an index rebuild, each as a
// whole process, with its peak memory, beside the same on one million
// records in the same run. The tables are built once
// and kept (build-release/scale); what the runs write is removed.
#include <cstring>
#include <filesystem>
#include <string>

#include "benchutil.h"
#include "index/ntx.h"
#include "platform/console.h"
#include "table/dbf.h"

namespace {

using benchutil::figure;
using benchutil::Run;
using benchutil::spawn;

constexpr long kBig = 10000000, kSmall = 1000000;
constexpr long kRecLen = 60;  // of the fields below

void make(const std::string& name, long n) {
  std::string file = name + ".dbf";
  std::error_code ec;
  if (std::filesystem::file_size(file, ec) == static_cast<std::uintmax_t>(32 * 6 + 2 + n * kRecLen + 1)) return;
  Dbf_creat(name.c_str(), "NAME,,C,20;CITY,,C,15;SUMMA,,N,10,2;BORN,,D;CODE,,C,6");
  Dbfuse(name.c_str(), nullptr, nullptr, 0);
  Dbfbulk(1);
  for (long i = 1; i <= n; i++) {
    benchutil::fill(static_cast<int>(i), i * 7919L);
    Dbfappend();
  }
  Dbf_close(nullptr);
}

// This program started again: the index of a table on CODE, built anew.
int rebuild(const char* table) {
  console_headless();
  Ntxprogress = 0;
  std::string ntx = std::string(table) + ".ntx";
  std::filesystem::remove(ntx);
  Dbfuse(table, table, "CODE", 0);
  int ok = Dbfreccount() > 0;
  Dbf_close(nullptr);
  std::filesystem::remove(ntx);
  return ok ? 0 : 1;
}

// The fastest of a few runs, and the highest peak.
Run best(const std::vector<std::string>& argv, int rounds) {
  Run b{1e9, 0};
  for (int i = 0; i < rounds; i++) {
    Run r = spawn(argv);
    if (r.seconds < b.seconds) b.seconds = r.seconds;
    if (r.peak_kb > b.peak_kb) b.peak_kb = r.peak_kb;
  }
  return b;
}

void report(const char* name, const Run& big, const Run& small) {
  std::string n = name;
  figure(n + "_10m", big.seconds, "s");
  figure(n + "_1m", small.seconds, "s");
  figure(n + "_10m_vs_1m", big.seconds / small.seconds, "ratio");
  figure(n + "_10m_peak_mb", big.peak_kb / 1024.0, "MB");
  figure(n + "_1m_peak_mb", small.peak_kb / 1024.0, "MB");
}

}  // namespace

int main(int argc, char** argv) {
  set_edition(Edition::flatout);
  if (argc == 3 && std::strcmp(argv[1], "rebuild") == 0) return rebuild(argv[2]);
  console_headless();
  std::filesystem::create_directories(FLAT_SCALE_DIR);
  std::filesystem::current_path(FLAT_SCALE_DIR);
  std::string self = std::filesystem::canonical("/proc/self/exe").string();
  make("big", kBig);
  make("small", kSmall);
  // As a table a user has: read from the disk into the page cache.
  benchutil::as_if_read_from_disk("big.dbf");
  benchutil::as_if_read_from_disk("small.dbf");
  benchutil::load_description();

  const std::string out = FLAT_FLATOUT, in = FLAT_FLATIN;
  spawn({out, "small.dbf"});  // flatout.dbf, and the small table in the page cache
  Run small = best({out, "small.dbf"}, 5);
  Run big = best({out, "big.dbf"}, 2);
  report("flatout", big, small);

  // The indexes are built by a first run each, then used.
  spawn({out, "small.dbf", "CODE"});
  spawn({out, "big.dbf", "CODE"});
  small = best({out, "small.dbf", "CODE"}, 5);
  big = best({out, "big.dbf", "CODE"}, 2);
  report("flatout_keyorder", big, small);
  for (const char* f : {"small.ntx", "big.ntx"}) std::filesystem::remove(f);

  std::filesystem::rename("small.txt", "smallin.txt");
  std::filesystem::rename("big.txt", "bigin.txt");
  small = best({in, "smallin.txt"}, 5);
  big = best({in, "bigin.txt"}, 2);
  report("flatin", big, small);
  for (const char* f : {"smallin.txt", "bigin.txt", "smallin.dbf", "bigin.dbf"}) std::filesystem::remove(f);

  small = best({self, "rebuild", "small"}, 5);
  big = best({self, "rebuild", "big"}, 2);
  report("rebuild", big, small);
  return 0;
}
