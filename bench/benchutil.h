#pragma once
// What the benchmarks share: the clock, the figure line, a fixed random
// sequence.
#include <time.h>

#include <cstdio>
#include <string>

namespace bench {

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

}  // namespace bench
