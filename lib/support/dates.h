#pragma once
#include <cstddef>

// Dates and times as text. Stored (compact) forms: YYMMDD, YYYYMMDD and
// HHMM, digits only. Shown forms: DD?MM?YY, DD?MM?YYYY and HH?MM, where ?
// is a separator character. An empty date is one made only of blanks,
// zeros and points (ISZERO).
//
// Routines that write take the buffer's size in bytes and never write past
// it; a buffer without room for the result is an error the caller sees (a
// null result, -1 or DATE_NOROOM). A text shorter than its form reads as if
// blanks followed it.

// Selects the month names: 0 Russian (the default), otherwise Ukrainian.
extern int monthlang;

// A two-digit year: 00-90 are 2000-2090, 91-99 are 1991-1999.
int fullyear(int yy);
int isleap(int year);
// Days in the month; both texts are read as integers. Month 2 gives 28 or
// 29 for the year as written, 4, 6, 9 and 11 give 30, any other value 31.
int monthdays(const char* year, const char* month);
// " Январь" .. " Декабрь" (leading blank); "Invalid" outside 1-12.
const char* monthname(int month);
// Day of the week, 0 Sunday .. 6 Saturday, of a shown date: 8 characters
// are DD?MM?YY (the year by the century rule), any other length
// DD?MM?YYYY.
int weekday(const char* shown);

// In place, with a separator: YYMMDD becomes DD?MM?YY (YYYYMMDD becomes
// DD?MM?YYYY, HHMM becomes HH?MM); a blank value stays blanks only (in
// flatout a blank time gets its separator all the same).
// With separator 0: back to the compact form. The buffer must have room
// for the result and its NUL (9, 11 and 6 bytes shown; 7, 9 and 5
// compact). Return buf, or null when it has no room (it is left as it is).
char* ymd6fmt(char* buf, std::size_t size, int sep);
char* ymd8fmt(char* buf, std::size_t size, int sep);
char* hhmmfmt(char* buf, std::size_t size, int sep);

// A compact date shorter than 6 characters is right-aligned and filled
// with "0" to 6, in place. Returns the length, or -1 when that needs more
// than size bytes (the date is left as it is).
int ymdpad(char* date, std::size_t size);
// The numbers of a compact date, padded as by ymdpad: 6 characters are
// YYMMDD (the year by the century rule), others YYYYMMDD.
void ymdsplit(const char* date, int* day, int* month, int* year);
// The compact form of a shown date: 8 characters give YYMMDD, any other
// length YYYYMMDD (separators ignored). Needs 7 or 9 bytes. Returns out,
// or null when it has no room (out becomes empty when size allows).
char* datepack(const char* shown, char* out, std::size_t size);
// The shown form with "/" of a compact date (padded as by ymdpad): 6
// characters give DD/MM/YY, others DD/MM/YYYY. An empty date gives blanks
// as wide as the shown form (in flatout the empty text). Needs 9 or 11
// bytes. Returns out, or null when it has no room (out becomes empty when
// size allows).
char* dateshow(const char* compact, char* out, std::size_t size);

// Today's date from the clock: form 0 YYMMDD, 100 YYYYMMDD, 101 and above
// DD/MM/YYYY, any other DD/MM/YY. Returns buf, or null when the text had
// to be cut to size.
char* today(char* buf, std::size_t size, int form);
// The time now: HH.MM or HHMM (sepflag 0), with seconds HH.MM.SS or
// HHMMSS. Returns buf, or null when the text had to be cut to size.
char* nowtime(char* buf, std::size_t size, int sepflag, int secflag);

// Check a typed date and rewrite it in its normal form: up to three digit
// runs are day, month and year, the first non-blank character after a run
// is the separator ("/" when there is none); a missing month and year come
// from today. datechk4 writes DD?MM?YYYY (a year below 100 by the century
// rule); datechk2 writes DD?MM?YY when the year is below 100 and leaves a
// longer year as typed. Returns 0 valid or blank, 1 bad day (also: no
// digits, or a run too long for its place, the text then left as typed), 2
// bad day in February, 4 bad month, DATE_NOROOM when the rewrite needs
// more than size bytes (11, or 9 for datechk2; the text is left as typed).
inline constexpr int DATE_NOROOM = 8;
int datechk2(char* text, std::size_t size);
int datechk4(char* text, std::size_t size);
