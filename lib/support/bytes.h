#pragma once
// Copies and fills of a few dozen bytes, as the transfers make for every
// field: moves of sizes known when compiled cost less than the library's
// calls, which are made for long runs.
#include <cstddef>
#include <cstring>

inline void copy_bytes(char* to, const char* from, std::size_t n) {
  if (n >= 16) {
    std::size_t i = 0;
    for (; i + 16 < n; i += 16) std::memcpy(to + i, from + i, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);  // the last, overlapping
  } else if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else {
    for (std::size_t i = 0; i < n; i++) to[i] = from[i];
  }
}

inline void fill_bytes(char* to, char c, std::size_t n) {
  if (n >= 16) {
    char block[16];
    std::memset(block, c, 16);
    std::size_t i = 0;
    for (; i + 16 < n; i += 16) std::memcpy(to + i, block, 16);
    std::memcpy(to + n - 16, block, 16);
  } else {
    for (std::size_t i = 0; i < n; i++) to[i] = c;
  }
}

// Whether n bytes at a and b are the same.
inline bool same_bytes(const char* a, const char* b, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    unsigned long long x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) return false;
  }
  for (; i < n; i++)
    if (a[i] != b[i]) return false;
  return true;
}

// Copies the bytes of a text up to its first NUL, n at most; how many.
inline std::size_t copy_text(char* to, const char* from, std::size_t n) {
  constexpr unsigned long long ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    unsigned long long w;
    std::memcpy(&w, from + i, 8);
    if ((w - ones) & ~w & highs) break;  // a NUL among them
    std::memcpy(to + i, &w, 8);
  }
  for (; i < n && from[i]; i++) to[i] = from[i];
  return i;
}
