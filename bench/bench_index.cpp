// The index engine on tables of a million records: rebuilds with keys of
// 10 and 35 bytes (random, sorted, reversed, few distinct), set beside
// LC_ALL=C sort of the same keys as text, measured in the same run; a
// rebuild that spills to the scratch file; random seeks; a full walk in
// key order both ways; appends to an indexed table. Every rebuild runs in
// a child process so that its peak memory can be read on its own.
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

constexpr int kRecords = 1000000;
constexpr int kSpill = 2500000;  // 35-byte keys: about 97 MB of entries
constexpr int kSeeks = 100000;
constexpr int kAppends = 100000;

unsigned long long rng = 88172645463325252ull;
unsigned next() {
  rng ^= rng << 13;
  rng ^= rng >> 7;
  rng ^= rng << 17;
  return static_cast<unsigned>(rng >> 11);
}

// Key i of n in one of the orders; letters and digits, CP866 letters too.
std::string key(const char* kind, int i, int n, int len) {
  std::string s(len, ' ');
  if (!std::strcmp(kind, "random")) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789АБВГДЕЖЗИКЛМНОПРСТ";
    int w = len < 12 ? len : 12;
    for (int j = 0; j < w; j++) s[j] = alphabet[next() % (sizeof alphabet - 1)];
  } else {
    long v = !std::strcmp(kind, "sorted") ? i : !std::strcmp(kind, "reversed") ? n - i : (i * 7919L) % 16;
    char buf[32];
    std::snprintf(buf, sizeof buf, "K%09ld", v);
    std::memcpy(s.data(), buf, std::strlen(buf) < s.size() ? std::strlen(buf) : s.size());
  }
  return s;
}

// A table of one character field KEY, written straight to its file; the
// keys also go to a text file, one a line, for the sort beside it.
void make(const std::string& name, const char* kind, int n, int len, const char* text) {
  std::string desc = "KEY,,C," + std::to_string(len) + ";";
  Dbf_creat(name.c_str(), desc.c_str());
  std::string file = name + ".dbf";
  FILE* f = std::fopen(file.c_str(), "r+b");
  std::fseek(f, -1, SEEK_END);
  FILE* t = text ? std::fopen(text, "wb") : nullptr;
  std::string rec;
  for (int i = 0; i < n; i++) {
    std::string k = key(kind, i, n, len);
    rec = " " + k;
    std::fwrite(rec.data(), 1, rec.size(), f);
    if (t) {
      std::fwrite(k.data(), 1, k.size(), t);
      std::fputc('\n', t);
    }
  }
  std::fputc(0x1A, f);
  std::fclose(f);
  if (t) std::fclose(t);
}

struct Child {
  double seconds;
  double peak_mb;
};

// Runs f in a child; its time and peak resident memory.
template <class F>
Child in_child(F f) {
  std::fflush(stdout);
  double t = now();
  pid_t pid = fork();
  if (pid == 0) {
    f();
    _exit(0);
  }
  int st = 0;
  struct rusage ru {};
  wait4(pid, &st, 0, &ru);
  double s = now() - t;
  if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) {
    std::fprintf(stderr, "child failed\n");
    std::exit(1);
  }
  return {s, ru.ru_maxrss / 1024.0};
}

Child rebuild(const std::string& table) {
  return in_child([&] {
    Ntxprogress = 0;
    Dbfuse(table.c_str(), nullptr, nullptr, 0);
    Ntxrebuild("KEY", table.c_str(), 100, -1);
    Dbf_close(nullptr);
  });
}

double sort_seconds(const char* text) {
  return in_child([&] {
           execl("/bin/sh", "sh", "-c", (std::string("LC_ALL=C sort ") + text + " > sorted.txt").c_str(),
                 (char*)nullptr);
           _exit(127);
         })
      .seconds;
}

Child baseline() {
  return in_child([] {
    Dbfuse("random10", nullptr, nullptr, 0);
    Dbf_close(nullptr);
  });
}

}  // namespace

int main() {
  set_edition(Edition::flatout);
  console_headless();
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/benchindex.XXXXXX";
  if (!mkdtemp(tmpl.data())) return 1;
  std::filesystem::current_path(tmpl);

  const char* kinds[] = {"random", "sorted", "reversed", "few"};
  for (int len : {10, 35}) {
    for (const char* kind : kinds) {
      std::string name = std::string(kind) + std::to_string(len);
      bool against_sort = len == 10 && !std::strcmp(kind, "random");
      make(name, kind, kRecords, len, against_sort ? "keys.txt" : nullptr);
      Child c = rebuild(name);
      std::string tag = std::string(kind) + "_" + std::to_string(len);
      figure("index_rebuild_" + tag, c.seconds * 1000, "ms");
      figure("index_rebuild_peak_" + tag, c.peak_mb, "MB");
      if (against_sort) {
        // Best of three for both, the files in the page cache.
        double r = 1e9, s = 1e9;
        for (int round = 0; round < 3; round++) {
          double x = sort_seconds("keys.txt");
          if (x < s) s = x;
          x = rebuild(name).seconds;
          if (x < r) r = x;
        }
        figure("index_sort_random_10", s * 1000, "ms");
        figure("index_rebuild_random_10_best", r * 1000, "ms");
        figure("index_rebuild_vs_sort", r / s, "ratio");
      }
    }
  }
  figure("index_process_base_peak", baseline().peak_mb, "MB");

  // Past the memory budget: sorted runs in the scratch file, merged.
  make("spill", "random", kSpill, 35, nullptr);
  Child sp = rebuild("spill");
  figure("index_rebuild_spill_35_2500k", sp.seconds * 1000, "ms");
  figure("index_rebuild_peak_spill_35", sp.peak_mb, "MB");
  std::filesystem::remove("spill.dbf");
  std::filesystem::remove("spill.ntx");

  // Seeks, walks and appends on the random 10-byte table and its index.
  // In key order the records are met at random, one read each.
  Ntxprogress = 0;
  Dbfuse("random10", "random10", "KEY", 0);
  std::vector<std::string> probes;
  for (int i = 0; i < kSeeks; i++) {
    Dbfgoto(1 + static_cast<std::int32_t>(next() % kRecords));
    probes.push_back(std::string(Getfld("KEY", 0)).substr(0, 6 + i % 5));
  }
  double t = now();
  int found = 0;
  for (auto& p : probes) found += Ntxfind(p.c_str(), 1);
  double seek = now() - t;
  figure("index_seeks_100k", seek * 1000, "ms");
  figure("index_seek", seek / kSeeks * 1e6, "us");

  t = now();
  long n = 0;
  for (Ntxtop(); !Dbfeof(); Ntxskip(1)) n++;
  double fwd = now() - t;
  t = now();
  long m = 0;
  for (Ntxbottom(); !Dbfbof(); Ntxskip(-1)) m++;
  double back = now() - t;
  figure("index_walk_forward", fwd * 1000, "ms");
  figure("index_walk_backward", back * 1000, "ms");
  figure("index_walk_rate", n / fwd, "records/s");

  t = now();
  for (int i = 0; i < kAppends; i++) {
    Dbfblank();
    Putfld("KEY", 0, key("random", i, kAppends, 10).c_str());
    Dbfappend();
  }
  double app = now() - t;
  figure("index_appends_100k", app * 1000, "ms");
  figure("index_append_rate", kAppends / app, "records/s");
  Dbf_close(nullptr);

  std::filesystem::current_path("/");
  std::filesystem::remove_all(tmpl);
  return found == kSeeks && n == kRecords && m == kRecords ? 0 : 1;
}
