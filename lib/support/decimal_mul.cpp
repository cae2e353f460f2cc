// Exact multiplication of decimal strings.
#include <cstdint>
#include <cstring>

#include "support/decimal.h"
#include "support/decimal_core.h"
#include "support/memory.h"

// The digits of x without its point, most significant first.
static int copy_digits(const Dnum& x, char* to) {
  std::memcpy(to, x.ip, x.ni);
  std::memcpy(to + x.ni, x.fp, x.nf);
  return x.ni + x.nf;
}

char* szmul(const char* a, const char* b, Dstr* out) {
  const char* label = "szmul:";
  Dnum x = dnum_norm(a);
  Dnum y = dnum_norm(b);
  if (dnum_zero(x) || dnum_zero(y)) {
    dnum_install(out, (char*)mem_alloc(1, label), 0, label);
    return *out;
  }
  int n = x.ni + x.nf, m = y.ni + y.nf;
  int dec = x.nf + y.nf;
  char* dx = (char*)mem_alloc(n + m, label);
  char* dy = dx + n;
  copy_digits(x, dx);
  copy_digits(y, dy);

  // Column sums first, carries once at the end.
  int np = n + m;
  auto* col = (std::uint64_t*)mem_alloc(sizeof(std::uint64_t) * np, label);
  std::memset(col, 0, sizeof(std::uint64_t) * np);
  for (int i = n - 1; i >= 0; i--) {
    unsigned di = dx[i] - '0';
    if (!di) continue;
    std::uint64_t* c = col + (n - 1 - i);
    for (int j = m - 1; j >= 0; j--) c[m - 1 - j] += di * (unsigned)(dy[j] - '0');
  }
  mem_free(dx);

  // Product digits, most significant first, in a text with room for a
  // sign, a "0" before a point, the point and the NUL.
  char* t = (char*)mem_alloc((std::size_t)np + 4, label);
  char* d = t + 3;
  std::uint64_t carry = 0;
  for (int k = 0; k < np; k++) {
    std::uint64_t v = col[k] + carry;
    d[np - 1 - k] = (char)('0' + v % 10);
    carry = v / 10;
  }
  mem_free(col);

  int ni = np - dec;  // integer places (may include leading zeros)
  std::size_t len = dnum_pack(t, x.neg != y.neg, d, ni, dec);
  dnum_install(out, t, len, label);
  return *out;
}
