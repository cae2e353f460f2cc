#pragma once
#include <cstdint>
#include "support/dstr.h"

// Heap arrays numbered from 1, reached through one pointer variable that is
// null while the array is absent. Element 0 holds the count (for Marr, slot
// 0 is a header text "INI*" followed by the count). Every size change
// allocates a new exact block. Iarr and Marr hold at most 32767 elements
// (their counts are 16-bit); a larger size ends the run like a failed
// allocation, with the routine's label and code 8.
using Iarr = std::int16_t*;
using Larr = std::int32_t*;
using Marr = char**;

Iarr I_ASIZE(Iarr* a, int n);
int I_AADD(Iarr* a, int value);
int I_ALEN(const std::int16_t* a);
void I_AFREE(Iarr* a);

Larr L_ASIZE(Larr* a, int n);
int L_AADD(Larr* a, std::int32_t value);
int L_AINS(Larr* a, std::int32_t value, int p);
int L_ADEL(Larr* a, int p);
int L_ALEN(const std::int32_t* a);
void L_AFREE(Larr* a);

Marr M_ASIZE(Marr* a, int n);
int M_AADD(Marr* a, const char* text);
int M_ADEL(Marr* a, int p);
int M_ALEN(const Marr a);
void M_AFREE(Marr* a);
void M_AFREEV(Marr* a, ...) __attribute__((sentinel));
int STRSPLIT(const char* text, Marr* a, int delim);
