// Moving the decimal point and rounding.
#include <cstdint>
#include <cstring>

#include "support/decimal.h"
#include "support/decimal_core.h"
#include "support/errors.h"
#include "support/memory.h"

static bool isdig(char c) { return c >= '0' && c <= '9'; }

int Sumde(Dstr* buf, int k) {
  const char* label = "Sumde:";
  const char* s = *buf ? *buf : "";
  while (*s == ' ') s++;
  char sign = 0;
  if (*s == '-' || *s == '+') sign = *s++;

  // The number runs over digits, blanks and one point; blanks after its
  // last digit do not belong to it.
  const char* e = s;
  const char* point = nullptr;
  bool nonzero = false;
  for (;; e++) {
    if (isdig(*e) || *e == ' ') nonzero |= *e > '0';
    else if (*e == '.' && !point) point = e;
    else break;
  }
  while (e > s && e[-1] == ' ') e--;
  if (!nonzero) return dnum_install(buf, (char*)mem_alloc(1, label), 0, label);

  std::int64_t nd = (e - s) - (point ? 1 : 0);        // digits
  std::int64_t pi = point ? point - s : nd;            // integer places
  std::int64_t ni = pi + k;                            // after the move
  std::int64_t front = ni < 0 ? -ni : 0;               // zeros before
  std::int64_t back = ni > nd ? ni - nd : 0;           // zeros after
  std::int64_t total = front + nd + back;
  if (total > 0x7ffffff0) Err_stop(label, 8);

  // out: [sign] then dnum_pack's output, with the digits 4 bytes in.
  char* out = (char*)mem_alloc((std::size_t)total + 5, label);
  char* d = out + 4;
  std::memset(d, '0', front);
  char* w = d + front;
  for (const char* p = s; p < e; p++)
    if (p != point) *w++ = *p == ' ' ? '0' : *p;
  std::memset(w, '0', back);
  if (ni < 0) ni = 0;

  std::size_t at = sign ? 1 : 0;
  out[0] = sign;
  std::size_t len = at + dnum_pack(out + at, false, d, (int)ni, (int)(total - ni));
  return dnum_install(buf, out, len, label);
}

// *buf becomes the number x cut to nf fraction places, as it stands.
static char* put_cut(Dstr* buf, const Dnum& x, int nf, const char* label) {
  bool zero = x.ni == 0;
  for (int i = 0; zero && i < nf; i++) zero = x.fp[i] == '0';
  char* out = (char*)mem_alloc((std::size_t)x.ni + nf + 4, label);
  std::size_t len = 0;
  if (x.neg && !zero) out[len++] = '-';
  if (x.ni) {
    std::memcpy(out + len, x.ip, x.ni);
    len += x.ni;
  } else if (x.hadint || nf > 0) {
    out[len++] = '0';
  }
  if (nf > 0) {
    out[len++] = '.';
    std::memcpy(out + len, x.fp, nf);
    len += nf;
  }
  dnum_install(buf, out, len, label);
  return *buf;
}

// *buf becomes the integer digits ip[0..keep) followed by zeros up to ni
// integer places and nf fraction digits of x, plus one unit in the last
// kept place; normalised.
static char* put_carried(Dstr* buf, const Dnum& x, int keep, int nf, const char* label) {
  int n = x.ni + nf + 1;  // a leading "0" takes the final carry
  char* out = (char*)mem_alloc((std::size_t)n + 4, label);
  char* d = out + 3;
  d[0] = '0';
  std::memcpy(d + 1, x.ip, keep);
  std::memset(d + 1 + keep, '0', x.ni - keep);
  std::memcpy(d + 1 + x.ni, x.fp, nf);
  int i = keep < x.ni ? keep : x.ni + nf;  // index of the last kept place
  while (d[i] == '9') d[i--] = '0';
  d[i]++;
  std::size_t len = dnum_pack(out, x.neg, d, x.ni + 1, nf);
  dnum_install(buf, out, len, label);
  return *buf;
}

char* szround(Dstr* buf, int k) {
  const char* label = "szround:";
  Dnum x = dnum_read(*buf);
  if (k < 0) {
    long long dec = -(long long)k;
    if (x.nf <= dec) return put_cut(buf, x, x.nf, label);
    int nf = (int)dec;
    if (x.fp[nf] >= '5') return put_carried(buf, x, x.ni, nf, label);
    return put_cut(buf, x, nf, label);
  }
  if (k == 0) {
    if (x.nf > 0 && x.fp[0] >= '5') return put_carried(buf, x, x.ni, 0, label);
    return put_cut(buf, x, 0, label);
  }
  if (x.ni < k) return put_cut(buf, Dnum{}, 0, label);
  int keep = x.ni - k;
  if (x.ip[keep] >= '5') return put_carried(buf, x, keep, 0, label);
  // The cut places become zeros; the result keeps them ("49" gives "00").
  char* out = (char*)mem_alloc((std::size_t)x.ni + 2, label);
  std::size_t len = 0;
  if (x.neg && keep > 0) out[len++] = '-';
  std::memcpy(out + len, x.ip, keep);
  std::memset(out + len + keep, '0', k);
  len += x.ni;
  dnum_install(buf, out, len, label);
  return *buf;
}
