// Division in double precision and the conversion of a double to text.
#include <charconv>
#include <cmath>
#include <cstring>

#include "support/decimal.h"
#include "support/decimal_core.h"
#include "support/memory.h"

char* szfromd(double value, int n, Dstr* out) {
  const char* label = "szfromd:";
  if (n < 0) n = 0;
  if (!std::isfinite(value)) {
    dnum_install(out, (char*)mem_alloc(1, label), 0, label);
    return *out;
  }
  // The shortest fixed-point text that reads back as the same double: at
  // most 309 integer digits or some 330 characters for the smallest values.
  char digits[512];
  char* end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed).ptr;
  *end = 0;
  const char* ip = digits[0] == '-' ? digits + 1 : digits;
  const char* dot = std::strchr(ip, '.');
  std::size_t ni = dot ? (std::size_t)(dot - ip) : std::strlen(ip);
  const char* fp = dot ? dot + 1 : "";
  std::size_t nf = std::strlen(fp);

  char* t = (char*)mem_alloc(ni + n + 3, label);
  std::size_t len = 0;
  bool zero = true;
  t[len++] = '-';
  for (std::size_t i = 0; i < ni; i++) {
    zero &= ip[i] == '0';
    t[len++] = ip[i];
  }
  if (n > 0) {
    t[len++] = '.';
    for (std::size_t i = 0; i < (std::size_t)n; i++) {
      char c = i < nf ? fp[i] : '0';
      zero &= c == '0';
      t[len++] = c;
    }
  }
  std::size_t from = value < 0 && !zero ? 0 : 1;  // no sign on a zero
  if (len - from == 1 && t[from] == '0') len = from;
  std::memmove(t, t + from, len - from);
  dnum_install(out, t, len - from, label);
  return *out;
}

// The value of a number as a double; false when it is out of range.
static bool to_double(const Dnum& x, double* v, const char* label) {
  char* t = (char*)mem_alloc((std::size_t)x.ni + x.nf + 4, label);
  std::size_t len = 0;
  if (x.neg) t[len++] = '-';
  if (x.ni) {
    std::memcpy(t + len, x.ip, x.ni);
    len += x.ni;
  } else {
    t[len++] = '0';
  }
  if (x.nf) {
    t[len++] = '.';
    std::memcpy(t + len, x.fp, x.nf);
    len += x.nf;
  }
  auto r = std::from_chars(t, t + len, *v);
  mem_free(t);
  return r.ec == std::errc() && std::isfinite(*v);
}

int szdiv(const char* a, const char* b, Dstr* out, int n) {
  const char* label = "szdiv:";
  if (n < 0) n = 0;
  if (n > 4096) n = 4096;  // far more places than a double has digits
  Dnum x = dnum_norm(a);
  Dnum y = dnum_norm(b);
  double xv = 0, yv = 0;
  int fail = 0;
  if (dnum_zero(y)) fail = 1;
  else if (!to_double(x, &xv, label) || !to_double(y, &yv, label) || yv == 0 ||
           !std::isfinite(xv / yv))
    fail = 2;
  if (fail) {
    if (a != *out) {
      std::size_t len = a ? std::strlen(a) : 0;
      char* t = (char*)mem_alloc(len + 1, label);
      if (len) std::memcpy(t, a, len);
      dnum_install(out, t, len, label);
    }
    return fail;
  }
  szfromd(xv / yv, n + 1, out);
  szround(out, -n);
  return 0;
}
