#pragma once
#include <cstdint>

// Growing strings: a Dstr is one owned pointer to a NUL-terminated heap
// buffer, null meaning the empty text. Routines that may replace the buffer
// take the address of the variable and return its new value. The buffer is
// always sized exactly. Out of memory ends the run (code 8) with the label
// of the allocating routine.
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
char* RTRIM(char* s);
char* ALLTRIM(char* s);
char* SQUEEZE(char* s);
char* UPPER(char* s);
char* LOWER(char* s);
int UPCHAR(int c);
int LOCHAR(int c);
int LENTRIM(const char* s);
char* ZEROFILL(char* s);
char* STRIPZ(char* s);
char* NUMNORM(char* s);
int ISZERO(const char* s);
int STRTOI(const char* s);
char* ITOAL(char* buf, int value, int width);
char* ITOAR(char* buf, int value, int width, int fill);
char* FMTNUM(char* buf, int width, int decimals, const char* sep);
char* STRFILL(char* buf, int n, int c);
int STRCMPB(const char* a, const char* b);
int STRICMPB(const char* a, const char* b);
int STRAT(const char* text, const char* pattern, int start);
int FEXIST(const char* path);
char* CHOMP(char* s);
