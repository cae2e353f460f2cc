// Raw terminal input as it comes, decoded key by key; at the end of the
// bytes the short Esc timeout runs out.
#include "fuzz.h"
#include "platform/keydecode.h"

void fuzz_one(const unsigned char* data, std::size_t size) {
  std::size_t at = 0;
  while (at < size) {
    int key = -1;
    std::size_t took = key_decode(data + at, size - at, false, &key);
    if (took == 0) took = key_decode(data + at, size - at, true, &key);
    if (took == 0) fuzz::fail("a final decode took no bytes");
    if (took > size - at) fuzz::fail("a decode took more bytes than there are");
    at += took;
  }
}
