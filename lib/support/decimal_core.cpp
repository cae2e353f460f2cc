// Reading numbers from text, comparing them, and the signed sum that
// addition, subtraction and rounding share.
#include "support/decimal_core.h"

#include <cstring>

#include "support/memory.h"

static bool isdig(char c) { return c >= '0' && c <= '9'; }

Dnum dnum_read(const char* s) {
  Dnum x{};
  if (!s) s = "";
  while (*s && !isdig(*s) && *s != '.') {
    if (*s == '-') x.neg = true;
    s++;
  }
  const char* p = s;
  while (isdig(*p)) p++;
  x.hadint = p > s;
  while (s < p && *s == '0') s++;
  x.ip = s;
  x.ni = (int)(p - s);
  x.fp = p;
  if (*p == '.') {
    x.fp = ++p;
    while (isdig(*p)) p++;
  }
  x.nf = (int)(p - x.fp);
  if (dnum_zero(x)) x.neg = false;
  return x;
}

Dnum dnum_norm(const char* s) {
  Dnum x = dnum_read(s);
  while (x.nf > 0 && x.fp[x.nf - 1] == '0') x.nf--;
  return x;
}

bool dnum_zero(const Dnum& x) {
  if (x.ni > 0) return false;  // leading zeros are gone: a digit is there
  for (int i = 0; i < x.nf; i++)
    if (x.fp[i] != '0') return false;
  return true;
}

int dnum_cmpmag(const Dnum& x, const Dnum& y) {
  if (x.ni != y.ni) return x.ni < y.ni ? -1 : 1;
  int c = std::memcmp(x.ip, y.ip, x.ni);
  if (c) return c < 0 ? -1 : 1;
  int nf = x.nf > y.nf ? x.nf : y.nf;
  for (int i = 0; i < nf; i++) {
    char a = i < x.nf ? x.fp[i] : '0';
    char b = i < y.nf ? y.fp[i] : '0';
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

// Digit i of x counted from the right end of a layout with nf fraction
// places: i < nf is a fraction place, the rest integer places.
static int digit_at(const Dnum& x, int nf, int i) {
  if (i < nf) {
    int k = nf - 1 - i;  // index into the fraction
    return k < x.nf ? x.fp[k] - '0' : 0;
  }
  int k = x.ni - 1 - (i - nf);
  return k >= 0 ? x.ip[k] - '0' : 0;
}

int dnum_sum(const Dnum& x, const Dnum& y, Dstr* dst, const char* label) {
  const Dnum* big = &x;
  const Dnum* small = &y;
  bool sub = x.neg != y.neg;
  bool neg = x.neg;
  if (sub) {
    int c = dnum_cmpmag(x, y);
    if (c == 0) return dnum_install(dst, (char*)mem_alloc(1, label), 0, label);
    if (c < 0) {
      big = &y;
      small = &x;
      neg = y.neg;
    }
  }
  int ni = (x.ni > y.ni ? x.ni : y.ni) + 1;
  int nf = x.nf > y.nf ? x.nf : y.nf;
  int n = ni + nf;
  // Room for a sign, a "0" before the point, the point and the NUL.
  char* out = (char*)mem_alloc((std::size_t)n + 4, label);
  char* d = out + 3;  // digits, most significant first
  int carry = 0;
  for (int i = 0; i < n; i++) {
    int v = digit_at(*big, nf, i) + (sub ? -digit_at(*small, nf, i) : digit_at(*small, nf, i)) + carry;
    carry = 0;
    if (v < 0) {
      v += 10;
      carry = -1;
    } else if (v > 9) {
      v -= 10;
      carry = 1;
    }
    d[n - 1 - i] = (char)('0' + v);
  }
  std::size_t len = dnum_pack(out, neg, d, ni, nf);
  return dnum_install(dst, out, len, label);
}

std::size_t dnum_pack(char* out, bool neg, const char* d, int ni, int nf) {
  int lead = 0;
  while (lead < ni && d[lead] == '0') lead++;
  int fl = nf;
  while (fl > 0 && d[ni + fl - 1] == '0') fl--;
  if (lead == ni && fl == 0) return 0;
  std::size_t len = 0;
  if (neg) out[len++] = '-';
  if (lead == ni) out[len++] = '0';
  else {
    std::memmove(out + len, d + lead, ni - lead);
    len += ni - lead;
  }
  if (fl > 0) {
    out[len++] = '.';
    std::memmove(out + len, d + ni, fl);
    len += fl;
  }
  return len;
}

int dnum_install(Dstr* dst, char* fresh, std::size_t len, const char* label) {
  fresh[len] = 0;
  fresh = (char*)mem_resize(fresh, len + 1, label);
  mem_free(*dst);
  *dst = fresh;
  if (fresh[0] == '-') return -1;
  return (unsigned char)fresh[0];
}
