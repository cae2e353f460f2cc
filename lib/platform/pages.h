#pragma once
#include <cstddef>

// Asks the system to back a large block of memory with large pages where
// it can, so that writing it first costs few page faults. Nothing happens
// where it cannot; the block stays an ordinary one.
void pages_large(void* p, std::size_t n);
