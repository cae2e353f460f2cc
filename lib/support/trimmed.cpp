/*
 * Copies a text without its outer spaces; tabs and line ends stay.
 */
#include "support/trimmed.h"

std::string trimmed(const char* s) {
  std::string t = s ? s : "";
  std::size_t a = t.find_first_not_of(' '), b = t.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
}
