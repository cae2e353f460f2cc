// Placeholder until the terminal key decoder lands.
#include "platform/keydecode.h"

std::size_t key_decode(const unsigned char* buf, std::size_t n, bool, int* key) {
  if (n == 0) return 0;
  *key = buf[0];
  return 1;
}
