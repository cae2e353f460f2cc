/*
 * One process-wide value, written by the setter; with NDEBUG defined, an early read simply returns
 * unset.
 */
#include "support/edition.h"

#include <cstdio>
#include <cstdlib>

namespace {
Edition current = Edition::unset;
}

void set_edition(Edition e) { current = e; }

Edition edition() {
#ifndef NDEBUG
  if (current == Edition::unset) {
    std::fputs("edition() called before set_edition()\n", stderr);
    std::abort();
  }
#endif
  return current;
}
