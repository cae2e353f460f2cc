// Heap blocks for the library: every allocation names its caller, so that a
// failure can end the run with that label.
#include "support/memory.h"

#include <cstdlib>

#include "support/errors.h"

namespace {

long fail_countdown = -1;  // allocations left before the forced failure

// True when this allocation is to fail on purpose (tests).
bool forced_failure() {
  if (fail_countdown < 0) return false;
  if (fail_countdown == 0) {
    fail_countdown = -1;
    return true;
  }
  --fail_countdown;
  return false;
}

}  // namespace

void mem_fail_after(long count) { fail_countdown = count < 0 ? -1 : count; }

void* mem_alloc(std::size_t n, const char* label) {
  void* p = forced_failure() ? nullptr : std::malloc(n ? n : 1);
  if (!p) Err_stop(label, 8);
  return p;
}

void* mem_alloc_code(std::size_t n, const char* label, int code) {
  void* p = forced_failure() ? nullptr : std::malloc(n ? n : 1);
  if (!p) Err_stop(label, code);
  return p;
}

void* mem_resize(void* p, std::size_t n, const char* label) {
  void* q = forced_failure() ? nullptr : std::realloc(p, n ? n : 1);
  if (!q) Err_stop(label, 8);
  return q;
}

void mem_free(void* p) { std::free(p); }
