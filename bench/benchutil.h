#pragma once
// What the benchmarks share: the clock, the figure line, a fixed random
// sequence, and the record of the table benchmark's million-record table.
#include <time.h>

#include <cstdio>
#include <string>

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

}  // namespace benchutil

namespace bench = benchutil;
