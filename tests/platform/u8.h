#pragma once
// UTF-8 literals in tests whose ordinary literals are CP866.
#include <string>

inline std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }
