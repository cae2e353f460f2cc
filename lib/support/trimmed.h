#pragma once
#include <string>

// A text without the blanks at its ends, as a string of its own (null
// gives the empty string); ALLTRIM does the same in place.
std::string trimmed(const char* s);
