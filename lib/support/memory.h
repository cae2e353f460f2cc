#pragma once
#include <cstddef>

// Heap blocks for the whole library. A failed allocation ends the run
// through Err_stop with the given label ("STRCPY:", "Dbfuse-T_obl:") and
// code 8. mem_resize(nullptr, n) allocates; n == 0 still gives a block.
void* mem_alloc(std::size_t n, const char* label);
void* mem_resize(void* p, std::size_t n, const char* label);
void mem_free(void* p);
// As mem_alloc, for the few labels whose failure ends the run with
// another code.
void* mem_alloc_code(std::size_t n, const char* label, int code);

// Tests: the next count allocations succeed, then one fails (-1: never).
void mem_fail_after(long count);
