// Addition, subtraction and comparison of decimal strings.
#include "support/decimal.h"
#include "support/decimal_core.h"

// Normalises both operands, then adds, or flips the second sign to subtract, through one signed
// sum.
int szplus(Dstr* a, const char* b) {
  return dnum_sum(dnum_norm(*a), dnum_norm(b), a, "szplus:");
}

int szminus(Dstr* a, const char* b) {
  Dnum y = dnum_norm(b);
  if (!dnum_zero(y)) y.neg = !y.neg;
  return dnum_sum(dnum_norm(*a), y, a, "szminus:");
}

int szsravn(const char* a, const char* b) {
  Dnum x = dnum_norm(a);
  Dnum y = dnum_norm(b);
  // Zero is never negative here, so differing signs settle the order.
  if (x.neg != y.neg) return x.neg ? -1 : 1;
  int c = dnum_cmpmag(x, y);
  return x.neg ? -c : c;
}
