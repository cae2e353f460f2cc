// Marr: slot 0 is a 12-byte header "INI*" + the count (ITOAL width 5),
// slots 1..n are growing strings (null is the empty text). The count is
// read back from the header with STRTOI, so it stays within 16 bits.
#include <cstdarg>
#include <cstring>

#include "support/arrays.h"
#include "support/dstr.h"
#include "support/errors.h"
#include "support/memory.h"

namespace {

constexpr int kHeaderSize = 12;
constexpr int kMaxCount = 32767;

void write_count(char* header, int n) { ITOAL(header + 4, n, 5); }

char* new_header(int n) {
  char* h = static_cast<char*>(mem_alloc(kHeaderSize, "M_ASIZE:"));
  std::memset(h, 0, kHeaderSize);
  std::memcpy(h, "INI*00000*", 10);
  write_count(h, n);
  return h;
}

}  // namespace

int M_ALEN(const Marr a) {
  if (!a || !a[0] || std::strncmp(a[0], "INI", 3) != 0) return -1;
  return a[0][3] ? STRTOI(a[0] + 4) : 0;
}

Marr M_ASIZE(Marr* a, int n) {
  if (n < 0) n = 0;
  if (n > kMaxCount) Err_stop("M_ASIZE:", 8);
  int c = M_ALEN(*a);
  if (c < 0) {
    // No array yet (or no valid header): a fresh one, all slots empty.
    Marr p = static_cast<Marr>(mem_alloc((n + 1) * sizeof(char*), "M_ASIZE:"));
    std::memset(p, 0, (n + 1) * sizeof(char*));
    p[0] = new_header(n);
    *a = p;
    return p;
  }
  for (int i = n + 1; i <= c; i++) STRFREE(&(*a)[i]);
  Marr p = static_cast<Marr>(mem_resize(*a, (n + 1) * sizeof(char*), "M_ASIZE:"));
  for (int i = c + 1; i <= n; i++) p[i] = nullptr;
  write_count(p[0], n);
  *a = p;
  return p;
}

int M_AADD(Marr* a, const char* text) {
  int c = M_ALEN(*a);
  int n = (c > 0 ? c : 0) + 1;
  M_ASIZE(a, n);
  STRCPY(&(*a)[n], text);
  return n;
}

int M_ADEL(Marr* a, int p) {
  int c = M_ALEN(*a);
  if (p < 1 || p > c) return -1;
  STRFREE(&(*a)[p]);
  std::memmove(*a + p, *a + p + 1, (c - p) * sizeof(char*));
  *a = static_cast<Marr>(mem_resize(*a, c * sizeof(char*), "M_ADEL:"));
  write_count((*a)[0], c - 1);
  return c - 1;
}

void M_AFREE(Marr* a) {
  int c = M_ALEN(*a);
  if (c >= 0) {
    for (int i = 0; i <= c; i++) STRFREE(&(*a)[i]);
    mem_free(*a);
  }
  *a = nullptr;
}

void M_AFREEV(Marr* a, ...) {
  va_list ap;
  va_start(ap, a);
  for (Marr* p = a; p; p = va_arg(ap, Marr*)) M_AFREE(p);
  va_end(ap);
}

// Every delimiter starts a new piece, except one that ends the text.
int STRSPLIT(const char* text, Marr* a, int delim) {
  const char* t = text ? text : "";
  std::size_t len = std::strlen(t);
  char d = static_cast<char>(delim);
  int count = 0;
  // Pieces start at 0 and after every delimiter that is not the last character.
  if (len) {
    count = 1;
    for (std::size_t i = 0; i + 1 < len; i++)
      if (t[i] == d) count++;
  }
  if (count > kMaxCount) Err_stop("M_ASIZE:", 8);

  // Built aside, so that the text may be an element of the old array.
  Marr fresh = nullptr;
  M_ASIZE(&fresh, count);
  std::size_t at = 0;
  for (int i = 1; i <= count; i++) {
    std::size_t n = 0;
    while (at + n < len && t[at + n] != d) n++;
    char* s = static_cast<char*>(mem_alloc(n + 1, "STRCPY:"));
    std::memcpy(s, t + at, n);
    s[n] = '\0';
    fresh[i] = s;
    at += n + 1;
  }
  M_AFREE(a);
  *a = fresh;
  return count;
}
