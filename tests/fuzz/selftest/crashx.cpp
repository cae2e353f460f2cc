// A target with a planted fault, for checking the fuzzing script itself:
// an input that begins with "X" aborts. Built only when the script is told
// of this folder (FUZZ_EXTRA); scripts/fuzz-selftest runs it.
#include <cstdlib>

#include "fuzz.h"

void fuzz_one(const unsigned char* data, std::size_t size) {
  if (size > 0 && data[0] == 'X') std::abort();
}
