// Numbers as text in fixed buffers: normalising, reading and writing
// integers, and laying out numeric text to a width. Writers put exactly
// width characters and a NUL into the buffer (it needs width + 1 bytes,
// at least 1) and never more, whatever the number.
#include <cstdint>
#include <cstring>

#include "support/dstr.h"
#include "support/dstr_internal.h"
#include "support/edition.h"
#include "support/memory.h"

namespace {

// Sign and digits of a value; 0 has no digits. Any int is written in full.
int sign_digits(int value, char out[16]) {
  long long v = value;
  char rev[16];
  int n = 0;
  for (unsigned long long a = v < 0 ? -v : v; a; a /= 10) rev[n++] = static_cast<char>('0' + a % 10);
  int k = 0;
  if (v < 0) out[k++] = '-';
  while (n) out[k++] = rev[--n];
  return k;
}

// Drops the run of characters from set that starts at p.
void drop_run(char* p, const char* set) {
  std::size_t n = std::strspn(p, set);
  if (n) std::memmove(p, p + n, std::strlen(p + n) + 1);
}

}  // namespace

char* ZEROFILL(char* s) {
  if (!s) return s;
  int len = static_cast<int>(std::strlen(s));
  int from = len - 1;
  while (from > 0 && s[from] == ' ') from--;
  // Copies right to left; the source never lies right of the target.
  for (int to = len - 1; to >= 0; to--) {
    char c = from >= 0 ? s[from--] : '0';
    s[to] = c == ' ' ? '0' : c;
  }
  return s;
}

char* STRIPZ(char* s) {
  if (!s) return s;
  drop_run(s + (s[0] == '-'), "0+");
  return s;
}

char* NUMNORM(char* s) {
  if (!s) return s;
  drop_run(s + (s[0] == '-'), "0+ ");
  if (std::strchr(s, '.')) {
    std::size_t n = std::strlen(s);
    while (n > 0 && s[n - 1] == '0') n--;
    if (n > 0 && s[n - 1] == '.') n--;
    s[n] = '\0';
  }
  return s;
}

int ISZERO(const char* s) {
  if (!s) return 1;
  return s[std::strspn(s, " 0.")] == '\0' ? 1 : 0;
}

int STRTOI(const char* s) {
  if (!s) return 0;
  bool negative = false;
  for (; *s == ' ' || *s == '+' || *s == '-'; s++)
    if (*s == '-') negative = true;
  std::uint16_t v = 0;  // 16-bit arithmetic: large numbers wrap
  for (; *s >= '0' && *s <= '9'; s++) v = static_cast<std::uint16_t>(v * 10 + (*s - '0'));
  if (negative) v = static_cast<std::uint16_t>(0u - v);
  return static_cast<std::int16_t>(v);
}

long leading_int(const char* s) {
  if (!s) return 0;
  while (*s == ' ') s++;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  long v = 0;
  for (; *s >= '0' && *s <= '9'; s++)
    if (v < 1000000000) v = v * 10 + (*s - '0');
  return negative ? -v : v;
}

char* ITOAL(char* buf, int value, int width) {
  if (width < 0) width = 0;
  char d[16];
  int n = sign_digits(value, d);
  if (n > width) n = width;
  std::memcpy(buf, d, n);
  std::memset(buf + n, ' ', width - n);
  buf[width] = '\0';
  return buf;
}

char* ITOAR(char* buf, int value, int width, int fill) {
  if (width < 0) width = 0;
  char d[16];
  int n = sign_digits(value, d);
  if (n > width) n = width;
  std::memset(buf, fill, width - n);
  std::memcpy(buf + width - n, d, n);
  buf[width] = '\0';
  return buf;
}

std::size_t numfmt_layout(const char* t, int decimals, const char* sep, bool int_zero,
                          bool minus_zero, char* out) {
  std::size_t li = std::strcspn(t, ".");
  if (decimals <= 0) {
    if (out) std::memcpy(out, t, li);
    return li;
  }
  const char* ip = t;
  std::size_t il = li;
  if (li == 0 && int_zero) {
    ip = "0";
    il = 1;
  } else if (minus_zero && li == 1 && t[0] == '-') {
    ip = "-0";
    il = 2;
  }
  const char* frac = t[li] == '.' ? t + li + 1 : "";
  std::size_t lf = std::strlen(frac), ls = std::strlen(sep), dec = decimals;
  if (lf > dec) lf = dec;
  if (out) {
    std::memcpy(out, ip, il);
    std::memcpy(out + il, sep, ls);
    std::memcpy(out + il + ls, frac, lf);
    std::memset(out + il + ls + lf, '0', dec - lf);
  }
  return il + ls + dec;
}

char* FMTNUM(char* buf, int width, int decimals, const char* sep) {
  if (width < 0) width = 0;
  // flatin normalises first (trailing blanks and line ends go too, so
  // that the fraction's trailing zeros are seen).
  if (edition() == Edition::flatin)
    NUMNORM(RTRIM(buf));
  else
    ALLTRIM(buf);
  if (ISZERO(buf)) return STRFILL(buf, width, ' ');
  if (!sep) sep = "";
  const bool flatin = edition() == Edition::flatin;

  // The layout is built aside: its pieces move by different amounts.
  char local[256];
  std::size_t n = numfmt_layout(buf, decimals, sep, true, flatin, nullptr);
  char* t = n < sizeof local ? local : static_cast<char*>(mem_alloc(n + 1, "FMTNUM:"));
  numfmt_layout(buf, decimals, sep, true, flatin, t);
  t[n] = '\0';
  ALLTRIM(t);

  int len = static_cast<int>(std::strlen(t));
  int pad = len < width ? width - len : 0;
  std::memset(buf, ' ', pad);
  std::memcpy(buf + pad, t, width - pad);
  buf[width] = '\0';
  if (t != local) mem_free(t);
  return buf;
}
