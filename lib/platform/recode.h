#pragma once
// Text between CP866 and another character set that iconv knows, a whole
// buffer (a line) per call. The set must write the ASCII characters as
// ASCII does, one byte each, so that line ends and the bytes of numbers
// stay what they are.
#include <iconv.h>

#include <cstddef>
#include <string>
#include <string_view>

struct Recode {
  std::string set;            // as iconv names it
  iconv_t out = (iconv_t)-1;  // CP866 to the set
  iconv_t in = (iconv_t)-1;   // the set to CP866
};

// Opens the two conversions; false (nothing open) when iconv does not
// know the set or it is not ASCII-compatible, with *why saying which
// (CP866, naming the set).
bool recode_open(Recode* r, const std::string& set, std::string* why);
void recode_close(Recode* r);

// CP866 text to the set, appended to *out. False at the first character
// the set lacks: *bad is its offset in the text.
bool recode_from_cp866(Recode* r, std::string_view text, std::string* out, std::size_t* bad);

// Text in the set to CP866, appended to *out, up to limit bytes of CP866
// (the rest of the text is then not looked at). False at the first bytes
// that are no character of the set or one that CP866 lacks: *bad is their
// offset, *badlen their length (at least 1); *lacking tells the second
// case. A character cut short at the end of the text counts as bad unless
// cut is set (the text was cut there).
bool recode_to_cp866(Recode* r, std::string_view text, std::string* out, std::size_t limit, bool cut,
                     std::size_t* bad, std::size_t* badlen, bool* lacking);
