#pragma once
// The character set outside the program: of the terminal, the command
// line, and standard output and error. Inside, text is CP866.
//
// It is the locale's (LC_ALL, else LC_CTYPE, else LANG), found on first
// use. A locale that is not installed still names its character set
// ("ru_RU.KOI8-R"). UTF-8 when the locale is C or POSIX, names no
// character set, or names one the C library cannot convert.
#include <cstddef>
#include <string>
#include <string_view>

// The character set the environment names now: "UTF-8", "KOI8-R", ...
std::string locale_codeset();

// The character set in use; outside_use chooses another, false (and
// nothing changed) when the C library cannot convert it.
const char* outside_codeset();
bool outside_use(const char* codeset);

// Outside text (a command-line argument, a typed name) to CP866.
// Characters CP866 lacks become '?'. From UTF-8, bytes that are not UTF-8
// are kept as they are (they may be CP866 already).
std::string outside_to_cp866(std::string_view text);

// CP866 text to the outside: control codes kept (line ends stay line
// ends); what the outside lacks becomes '?', frames '+', '-', '|' and
// blocks '#'.
std::string cp866_to_outside(std::string_view cp866);

// Screen cells to the outside: one visible character for each code, the
// pictures of the control codes included (cp866_glyph).
std::string cp866_glyphs_to_outside(std::string_view cp866);

// Typed bytes to UTF-8, for the key decoder. Appends what the whole
// characters at the start of bytes give and returns how many bytes they
// took; the rest is the start of a character still coming. Bytes that are
// no character of the outside set are dropped. From UTF-8 the bytes pass
// as they are.
std::size_t outside_to_utf8(std::string_view bytes, std::string* utf8);

// CP866 text to standard output or standard error, flushed.
void out_text(std::string_view cp866);
void err_text(std::string_view cp866);
