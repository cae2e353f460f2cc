// Iarr and Larr: word 0 holds the count, elements 1..n follow. Every size
// change reallocates the block to its exact size.
#include <climits>
#include <cstring>

#include "support/arrays.h"
#include "support/errors.h"
#include "support/memory.h"

namespace {

// Resizes a block of count-prefixed words of type T; new elements are 0.
// max_count is the largest count word 0 can hold; a larger request fails
// like an allocation.
template <class T>
T* resize_words(T** a, int n, long max_count, const char* label) {
  if (n < 0) n = 0;
  if (n > max_count) Err_stop(label, 8);
  long old = *a ? (*a)[0] : 0;
  if (old < 0) old = 0;
  T* p = static_cast<T*>(mem_resize(*a, (static_cast<std::size_t>(n) + 1) * sizeof(T), label));
  if (n > old) std::memset(p + old + 1, 0, (n - old) * sizeof(T));
  p[0] = static_cast<T>(n);
  *a = p;
  return p;
}

}  // namespace

Iarr I_ASIZE(Iarr* a, int n) { return resize_words(a, n, INT16_MAX, "I_ASIZE:"); }

int I_ALEN(const std::int16_t* a) { return a ? a[0] : -1; }

int I_AADD(Iarr* a, int value) {
  int n = (I_ALEN(*a) > 0 ? I_ALEN(*a) : 0) + 1;
  I_ASIZE(a, n);
  (*a)[n] = static_cast<std::int16_t>(value);
  return n;
}

void I_AFREE(Iarr* a) {
  mem_free(*a);
  *a = nullptr;
}

Larr L_ASIZE(Larr* a, int n) { return resize_words(a, n, INT32_MAX - 1, "L_ASIZE:"); }

int L_ALEN(const std::int32_t* a) { return a ? a[0] : -1; }

int L_AADD(Larr* a, std::int32_t value) {
  int old = L_ALEN(*a);
  if (old == INT32_MAX - 1) Err_stop("L_ASIZE:", 8);
  int n = (old > 0 ? old : 0) + 1;
  L_ASIZE(a, n);
  (*a)[n] = value;
  return n;
}

int L_AINS(Larr* a, std::int32_t value, int p) {
  int n = L_ALEN(*a);
  if (p < 1) p = 1;  // position 0 is the count word
  if (n < p) return L_AADD(a, value);
  L_ASIZE(a, n + 1);
  std::memmove(*a + p + 1, *a + p, static_cast<std::size_t>(n - p + 1) * sizeof(std::int32_t));
  (*a)[p] = value;
  return n + 1;
}

int L_ADEL(Larr* a, int p) {
  int n = L_ALEN(*a);
  if (n < 0 || p < 1 || p > n) return -1;
  std::memmove(*a + p, *a + p + 1, static_cast<std::size_t>(n - p) * sizeof(std::int32_t));
  L_ASIZE(a, n - 1);
  return n - 1;
}

void L_AFREE(Larr* a) {
  mem_free(*a);
  *a = nullptr;
}
