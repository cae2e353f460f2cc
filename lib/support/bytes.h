#pragma once
// Copies and fills of a few dozen bytes, as the transfers make for every
// field: moves of sizes known when compiled cost less than the library's
// calls, which are made for long runs.
#include <cstddef>
#include <cstdint>
#include <cstring>

// Little-endian numbers, as the table, index and journal files store them.
inline std::uint16_t rd16(const void* p) {
  const unsigned char* u = static_cast<const unsigned char*>(p);
  return static_cast<std::uint16_t>(u[0] | (u[1] << 8));
}
inline std::uint32_t rd32(const void* p) {
  const unsigned char* u = static_cast<const unsigned char*>(p);
  return std::uint32_t(u[0]) | (std::uint32_t(u[1]) << 8) | (std::uint32_t(u[2]) << 16) |
         (std::uint32_t(u[3]) << 24);
}
inline std::uint64_t rd64(const void* p) {
  return rd32(p) | (std::uint64_t(rd32(static_cast<const unsigned char*>(p) + 4)) << 32);
}
inline void wr16(void* p, unsigned v) {
  unsigned char* u = static_cast<unsigned char*>(p);
  u[0] = static_cast<unsigned char>(v & 0xFF);
  u[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}
inline void wr32(void* p, std::uint32_t v) {
  unsigned char* u = static_cast<unsigned char*>(p);
  for (int i = 0; i < 4; i++) u[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}
inline void wr64(void* p, std::uint64_t v) {
  wr32(p, static_cast<std::uint32_t>(v));
  wr32(static_cast<unsigned char*>(p) + 4, static_cast<std::uint32_t>(v >> 32));
}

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
