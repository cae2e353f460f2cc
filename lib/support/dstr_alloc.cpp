// The allocating growing-string primitives. Each one sizes the owner's
// buffer exactly and fails with its own label when memory runs out.
#include <cstdarg>
#include <cstring>

#include "support/dstr.h"
#include "support/dstr_internal.h"
#include "support/memory.h"

// The old block is freed only after the copy is made, inside dstr_install. A null text still
// yields a one-byte block holding the NUL, so *dst is never null afterwards.
char* STRCPY(Dstr* dst, const char* text) {
  std::size_t n = dstr_len(text);
  char* s = static_cast<char*>(mem_alloc(n + 1, "STRCPY:"));
  if (n) std::memcpy(s, text, n);
  s[n] = '\0';
  return dstr_install(dst, s);
}

// Resizes the block in place and overwrites the old text, so nothing of it survives. With c = 0 it
// serves as a way to get a zeroed buffer with room for n characters, as ITOS does.
char* STRSIM(Dstr* dst, int n, int c) {
  std::size_t k = dstr_count(n);
  char* s = static_cast<char*>(mem_resize(*dst, k + 1, "STRSIM:"));
  std::memset(s, c, k);
  s[k] = '\0';
  *dst = s;
  return s;
}

char* STRNEW(int n) {
  std::size_t k = dstr_count(n);
  char* s = static_cast<char*>(mem_alloc(k + 1, "STRSIM:"));
  std::memset(s, 0, k + 1);
  return s;
}

// Only ever lengthens: a text already n or longer comes back unchanged. "42" with n = 5 moves
// three bytes (the NUL included) to offset 3, then fills offsets 0 to 2.
char* PADL(Dstr* dst, int n, int c) {
  std::size_t len = dstr_len(*dst);
  std::size_t k = dstr_count(n);
  if (len >= k) return *dst;
  char* s = static_cast<char*>(mem_resize(*dst, k + 1, "PADL:"));
  if (len == 0) s[0] = '\0';  // a fresh block from a null text
  std::memmove(s + (k - len), s, len + 1);
  std::memset(s, c, k - len);
  *dst = s;
  return s;
}

// Unlike PADL this also cuts: "abcdef" with n = 4 becomes "abcd".
char* PADR(Dstr* dst, int n, int c) {
  std::size_t len = dstr_len(*dst);
  std::size_t k = dstr_count(n);
  char* s = static_cast<char*>(mem_resize(*dst, k + 1, "PADR:"));
  if (len < k) std::memset(s + len, c, k - len);
  s[k] = '\0';
  *dst = s;
  return s;
}

void STRFREE(Dstr* dst) {
  mem_free(*dst);
  *dst = nullptr;
}

void STRFREEV(Dstr* dst, ...) {
  va_list ap;
  va_start(ap, dst);
  for (Dstr* p = dst; p; p = va_arg(ap, Dstr*)) STRFREE(p);
  va_end(ap);
}
