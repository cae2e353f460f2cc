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

// A table written a record at a time is left in the page cache in small
// pieces, slower to read than a file read from the disk. It is written out
// and dropped from the cache; a first read brings it back the way a file
// read from the disk comes.
inline void as_if_read_from_disk(const char* file) {
  int fd = open(file, O_RDONLY);
  if (fd < 0 || fsync(fd) != 0 || posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0) std::exit(1);
  static char buf[1 << 20];
  while (read(fd, buf, sizeof buf) > 0) {
  }
  close(fd);
}

// What a process took: its time and its peak resident memory.
struct Run {
  double seconds;
  long peak_kb;
};

// Runs argv with the key script "F10" on standard input; the time and the
// peak memory of the process. Its standard output goes to /dev/null, or
// into the file to (created or emptied first, as a shell's "> to" does,
// and within the time): `cat FROM` with to is a copy of the file, the
// limit of a transfer that reads one file and writes another.
inline Run spawn(const std::vector<std::string>& argv, const char* to = nullptr) {
  int keys[2];
  if (pipe(keys) != 0) std::exit(1);
  double t = now();
  pid_t pid = fork();
  if (pid == 0) {
    int out = to ? open(to, O_WRONLY | O_CREAT | O_TRUNC, 0666) : open("/dev/null", O_WRONLY);
    if (out < 0 || dup2(out, 1) < 0 || dup2(keys[0], 0) < 0) _exit(127);
    close(keys[1]);
    std::vector<char*> a;
    for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    execvp(a[0], a.data());
    _exit(127);
  }
  close(keys[0]);
  if (write(keys[1], "F10\n", 4) != 4) std::exit(1);
  close(keys[1]);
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
