#pragma once
// What the benchmarks share: the clock, the figure line, a fixed random
// sequence, and the record of the table benchmark's million-record table.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/edition.h"
#include "table/dbf.h"

namespace benchutil {

inline double now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

inline void figure(const std::string& name, double value, const char* unit) {
  std::printf("figure %s %.6g %s\n", name.c_str(), value, unit);
  std::fflush(stdout);
}

// xorshift, the same sequence in every run.
inline unsigned long long rng = 88172645463325252ull;
inline unsigned next() {
  rng ^= rng << 13;
  rng ^= rng >> 7;
  rng ^= rng << 17;
  return static_cast<unsigned>(rng >> 11);
}

// Record i of "NAME,,C,20;CITY,,C,15;SUMMA,,N,10,2;BORN,,D;CODE,,C,6",
// with code as its CODE.
inline void fill(int i, long code) {
  char buf[32];
  Dbfblank();
  std::snprintf(buf, sizeof buf, "Иванов %d", i);
  Putfld("", 1, buf);
  Putfld("", 2, i % 3 ? "Москва" : "Санкт-Петербург");
  std::snprintf(buf, sizeof buf, "%10.2f", (i % 100000) / 7.0);
  Putfld("", 3, buf);
  std::snprintf(buf, sizeof buf, "19%02d%02d%02d", 50 + i % 50, 1 + i % 12, 1 + i % 28);
  Putfld("", 4, buf);
  std::snprintf(buf, sizeof buf, "%06ld", code % 1000000);
  Putfld("", 5, buf);
}

// What a process took: its time and its peak resident memory.
struct Run {
  double seconds;
  long peak_kb;
};

// Runs argv with the key script "F10" on standard input; the time and the
// peak memory of the process. Its standard output goes to /dev/null, or
// (drain) through a pipe that this process reads, so that cat moves the
// bytes rather than handing them to /dev/null unread.
inline Run spawn(const std::vector<std::string>& argv, bool drain = false) {
  int keys[2], out[2];
  if (pipe(keys) != 0 || pipe(out) != 0) std::exit(1);
  double t = now();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(drain ? out[1] : null, 1) < 0 || dup2(keys[0], 0) < 0) _exit(127);
    close(keys[1]);
    close(out[0]);
    std::vector<char*> a;
    for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    execvp(a[0], a.data());
    _exit(127);
  }
  close(keys[0]);
  close(out[1]);
  if (write(keys[1], "F10\n", 4) != 4) std::exit(1);
  close(keys[1]);
  static char sink[1 << 16];
  while (read(out[0], sink, sizeof sink) > 0) {
  }
  close(out[0]);
  int st = 0;
  rusage ru{};
  wait4(pid, &st, 0, &ru);
  double s = now() - t;
  if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) {
    std::fprintf(stderr, "bench: %s failed\n", argv[0].c_str());
    std::exit(1);
  }
  return {s, ru.ru_maxrss};
}

// opsdbf.dbf describing the fields of fill's table, for loading its text.
inline void load_description() {
  Dbf_creat("opsdbf", "FNAME,,C,10;FTYP,,C,1;FLEN,,N,4;FPTR,,N,2;");
  Dbfuse("opsdbf", nullptr, nullptr, 0);
  const char* rows[][4] = {{"NAME", "C", "20", "0"}, {"CITY", "C", "15", "0"}, {"SUMMA", "N", "10", "2"},
                           {"BORN", "D", "8", "0"},   {"CODE", "C", "6", "0"}};
  for (auto& r : rows) {
    Dbfblank();
    for (int f = 0; f < 4; f++) Putfld("", f + 1, r[f]);
    Dbfappend();
  }
  Dbf_close(nullptr);
}

}  // namespace benchutil

namespace bench = benchutil;
