#pragma once
// Browse and query lists over the current work area: the selection lists
// of the reference books, the query form that restricts them by example,
// the card that adds a record from a list, and the drawing of list rows.
#include <cstdint>

#include "support/arrays.h"

// A list of the current table's records in the order of its controlling
// index, in the box top, left, bottom, right (the bottom shrinks to the
// records). fields: names separated by "+", a first element "*n" adds a
// row-number column n wide. start: "FIELD=VALUE" or null. headers: texts
// separated by ";", null or "0" for none; title null or "0" for none.
// plain drops the hint line, F6 and F8; keep leaves the list drawn.
// Returns 1 when a record was chosen with Enter (it is current), else 0.
int Sellist(int top, int left, int bottom, int right, const char* fields, const char* start, int plain,
            const char* headers, const char* title, int keep);

// The same list without row numbers, always restored; start is a record
// number as text (null or "0": the current record). Adds the letter search
// and the digit keys. Returns the chosen record number, or 0.
std::int32_t Sellistn(int top, int left, int bottom, int right, const char* fields, const char* start, int nohint,
                      const char* headers, const char* title);

// Edits the query values of the list fields; captions may be null. The key
// that ended it stays the last key; F8 puts the form mode to 3.
void Queryform(Marr fields, Marr captions);

// 1 when the loaded record matches the query values, or the form mode is
// not 3; else 0.
int Querymatch(Marr fields);

// A query value: by the position of the table field so named, or with an
// empty name by position (0 the first). Null while no query values exist.
const char* Getfzp(const char* name, int pos);

// The card for a new record of the current table (values as loaded,
// normally just blanked). F2 appends them when something was typed.
void Newcard(int* changed);

// One list row of the loaded record at (row, col): the row number when
// numwidth > 0, then the fields' values; with headers each column starts
// after its header. cut >= 0 cuts every value to that many characters.
void Listrow(int row, int col, Marr fields, Marr headers, int numwidth, std::int32_t number, int cut);

// The query values kept for the run (field-list order).
extern Marr Queryvalues;
