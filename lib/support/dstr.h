#pragma once
#include <cstdint>

// Growing strings: a Dstr is one owned pointer to a NUL-terminated heap
// buffer, null meaning the empty text. Routines that may replace the buffer
// take the address of the variable and return its new value. The buffer is
// always sized exactly. Out of memory ends the run (code 8) with the label
// of the allocating routine. Texts passed to a routine may be the
// destination's own buffer (the result is built aside). Lengths are
// limited only by memory; negative counts and widths count as 0.
using Dstr = char*;

char* STRCPY(Dstr* dst, const char* text);
char* STRSIM(Dstr* dst, int n, int c);
char* STRNEW(int n);
char* STRJOIN(Dstr* dst, const char* a, const char* b);
char* STRADD(Dstr* dst, const char* text);
char* STRCPYV(Dstr* dst, ...) __attribute__((sentinel));
char* STRADDV(Dstr* dst, ...) __attribute__((sentinel));
char* PADL(Dstr* dst, int n, int c);
char* PADR(Dstr* dst, int n, int c);
char* PADC(Dstr* dst, int n, int c);
char* SUBSTR(const char* text, Dstr* dst, int start, int length);
char* STRUPTO(const char* text, Dstr* dst, int start, int delim);
char* STREXPAND(const char* templ, Dstr* dst);
char* STRFMTN(Dstr* dst, int width, int decimals);
char* ITOS(int value, Dstr* dst, int width, int fill);
char* LTOS(std::uint32_t value, Dstr* dst, int width, int fill);
void STRFREE(Dstr* dst);
void STRFREEV(Dstr* dst, ...) __attribute__((sentinel));

// Fixed buffers owned by the caller; edited in place, never reallocated.
// Editing routines only shorten or rewrite the text within its own length.
// ITOAL, ITOAR, FMTNUM and STRFILL write exactly width (n) characters and a
// NUL: the buffer needs width + 1 bytes, whatever the number or text.
// ITOAL and ITOAR write the full digits of any int (so -32768 and wider
// values too), cut to the width. STRTOI reads in 16-bit arithmetic (wraps).
// UPCHAR and LOCHAR keep the form of their argument: a char value gives a
// char value (negative from 0x80 on), a code 0..255 gives a code.
char* RTRIM(char* s);
char* ALLTRIM(char* s);
char* SQUEEZE(char* s);
char* UPPER(char* s);
char* LOWER(char* s);
int UPCHAR(int c);
// The upper case of every byte, as UPCHAR gives it, for loops over many.
extern const unsigned char* const Uppercase;  // 256 bytes
int LOCHAR(int c);
int LENTRIM(const char* s);
char* ZEROFILL(char* s);
char* STRIPZ(char* s);
char* NUMNORM(char* s);
int ISZERO(const char* s);
int STRTOI(const char* s);
// The leading signed integer of a text after blanks, as STRTOI reads it
// but saturating at a billion instead of wrapping at 16 bits: for checks
// that must refuse a large value rather than read it as something small.
long leading_int(const char* s);
char* ITOAL(char* buf, int value, int width);
char* ITOAR(char* buf, int value, int width, int fill);
char* FMTNUM(char* buf, int width, int decimals, const char* sep);
char* STRFILL(char* buf, int n, int c);
int STRCMPB(const char* a, const char* b);
int STRICMPB(const char* a, const char* b);
int STRAT(const char* text, const char* pattern, int start);
int FEXIST(const char* path);
char* CHOMP(char* s);
