#pragma once
#include <cstddef>

// Heap blocks for the whole library. A failed allocation ends the run
// through Err_stop with the given label ("STRCPY:", "Dbfuse-T_obl:") and
// code 8. mem_resize(nullptr, n) allocates; n == 0 still gives a block.
void* mem_alloc(std::size_t n, const char* label);
void* mem_resize(void* p, std::size_t n, const char* label);
void mem_free(void* p);

// Tests: the next count allocations succeed, then one fails (-1: never).
void mem_fail_after(long count);
