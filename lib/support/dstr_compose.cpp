// Growing strings built from other texts: joins, pieces, centring.
// Every routine composes into a fresh exact block and installs it last,
// so its texts may be (parts of) the destination itself.
#include <cstdarg>
#include <cstring>

#include "support/dstr.h"
#include "support/dstr_internal.h"
#include "support/memory.h"

char* STRJOIN(Dstr* dst, const char* a, const char* b) {
  std::size_t la = dstr_len(a), lb = dstr_len(b);
  char* s = static_cast<char*>(mem_alloc(la + lb + 1, "STRSIM:"));
  if (la) std::memcpy(s, a, la);
  if (lb) std::memcpy(s + la, b, lb);
  s[la + lb] = '\0';
  return dstr_install(dst, s);
}

// The old text is passed as a plain argument; this works because STRJOIN copies both parts before
// the old block is released.
char* STRADD(Dstr* dst, const char* text) { return STRJOIN(dst, *dst, text); }

namespace {

// Concatenates *dst (when keep is set) and the listed texts up to the null.
char* join_list(Dstr* dst, bool keep, va_list ap, const char* label) {
  std::size_t total = keep ? dstr_len(*dst) : 0;
  // The list is walked twice, once to measure and once to copy. The first walk uses up its
  // va_list, so it runs on a copy and leaves ap at the first text.
  va_list count;
  va_copy(count, ap);
  for (const char* t = va_arg(count, const char*); t; t = va_arg(count, const char*))
    total += std::strlen(t);
  va_end(count);

  char* s = static_cast<char*>(mem_alloc(total + 1, label));
  std::size_t at = 0;
  if (keep && *dst) {
    at = std::strlen(*dst);
    std::memcpy(s, *dst, at);
  }
  for (const char* t = va_arg(ap, const char*); t; t = va_arg(ap, const char*)) {
    std::size_t n = std::strlen(t);
    std::memcpy(s + at, t, n);
    at += n;
  }
  s[at] = '\0';
  return dstr_install(dst, s);
}

}  // namespace

char* STRCPYV(Dstr* dst, ...) {
  va_list ap;
  va_start(ap, dst);
  char* s = join_list(dst, false, ap, "STRCPY:");
  va_end(ap);
  return s;
}

char* STRADDV(Dstr* dst, ...) {
  va_list ap;
  va_start(ap, dst);
  char* s = join_list(dst, true, ap, "STRSIM:");
  va_end(ap);
  return s;
}

// An odd blank goes to the right: "abc" with n = 8 is padded left to 3 + 5 / 2 = 5, then right to
// 8, giving two fill characters before and three after. A text longer than n is cut at its end by
// PADR. Blank filling trims first, so blanks already around the text do not shift the centre.
char* PADC(Dstr* dst, int n, int c) {
  if (c == ' ' && *dst) ALLTRIM(*dst);
  int len = static_cast<int>(dstr_len(*dst));
  if (len > n) return PADR(dst, n, c);
  if (len < n) {
    PADL(dst, len + (n - len) / 2, c);
    PADR(dst, n, c);
  }
  return *dst;
}

// Positions count from 1, and length 0 means up to the end of the text. "abcdef" with start 3 and
// length 2 gives "cd"; with length 0 it gives "cdef". A start outside the text gives an empty
// text, and the zeroed block supplies the NUL wherever the copy ends.
char* SUBSTR(const char* text, Dstr* dst, int start, int length) {
  std::size_t tlen = dstr_len(text);
  std::size_t size = length == 0 ? tlen : dstr_count(length);
  char* s = static_cast<char*>(mem_alloc(size + 1, "STRSIM:"));
  std::memset(s, 0, size + 1);
  if (start > 0 && static_cast<std::size_t>(start) <= tlen) {
    std::size_t n = tlen - (start - 1);
    std::memcpy(s, text + (start - 1), n < size ? n : size);
  }
  return dstr_install(dst, s);
}

// Copies from position start (counted from 1) up to, but not including, delim, or to the end of
// the text if delim does not occur. "a;bc;d" with start 3 and delim ';' gives "bc".
char* STRUPTO(const char* text, Dstr* dst, int start, int delim) {
  std::size_t tlen = dstr_len(text);
  std::size_t size = tlen + 1;
  char* s = static_cast<char*>(mem_alloc(size + 1, "STRSIM:"));
  std::memset(s, 0, size + 1);
  if (start > 0 && static_cast<std::size_t>(start) <= tlen) {
    const char* from = text + (start - 1);
    std::size_t n = 0;
    while (from[n] && from[n] != static_cast<char>(delim)) n++;
    std::memcpy(s, from, n);
  }
  return dstr_install(dst, s);
}
