#pragma once
// The trigger interpreter's side of the form engine: key bindings, hooks,
// the built-in function table and what the built-ins share.
#include <cstdint>

#include "form/form.h"

// The library's trigger functions, searched before Progfuncs; ended by an
// entry with an empty name.
extern const TrgEntry Libfuncs[];

// Runs the first binding of the list (items "KEY:script") whose key part
// names the key, or is "ALL" for any key but the pseudo-keys "HELP",
// "START" and "INDEX". *out is set to 0 first and receives the script's
// out value. Returns -1 when the script's result was negative, else 0.
int Keytrg(FormDef* f, Marr bindings, std::int16_t* out, const char* key);

// Runs the optional hook "<hook> <form>" (lower-cased) silently. Returns 1
// when the hook refuses: its function exists, returns 0 and leaves a
// non-zero out value; else 0.
int Formhook(FormDef* f, const char* hook, const char* form);

// Field i's value, "" for a field the form lacks.
const char* fldvalue(const FormDef* f, int i);

// Stores text as field i's value at the field's length (padded with
// blanks or cut) and marks the record changed (outside query input).
void fldstore(FormDef* f, int i, const char* text);

// The same without marking the record changed: a preset that counts as no
// edit of the user's.
void fldpreset(FormDef* f, int i, const char* text);

// For a trigger that added records itself: the form paints its record
// lines again, and with Formgoto stands on record recno in view/correct
// mode.
void Formrepaint();
void Formgoto(std::int32_t recno);

// Shows field i's value at once in form colour k (1-4): at its row and
// column on the current line (a fixed field at its own place), the whole
// value in one piece, or with rowwise set row by row from its first to its
// last row, its width per row. Only shown fields are painted; the caller's
// colours stay.
void paintfld(FormDef* f, int i, int k, int rowwise);

// The built-in trigger functions.
std::int16_t gofld(FormDef* f, Marr args, std::int16_t* io);
std::int16_t nxtfld(FormDef* f, Marr args, std::int16_t* io);
std::int16_t prvfld(FormDef* f, Marr args, std::int16_t* io);
std::int16_t sprav(FormDef* f, Marr args, std::int16_t* io);
std::int16_t spravn(FormDef* f, Marr args, std::int16_t* io);
std::int16_t kdate(FormDef* f, Marr args, std::int16_t* io);
std::int16_t sysdate(FormDef* f, Marr args, std::int16_t* io);
std::int16_t datconv(FormDef* f, Marr args, std::int16_t* io);
std::int16_t isnull(FormDef* f, Marr args, std::int16_t* io);
std::int16_t dubpole(FormDef* f, Marr args, std::int16_t* io);
std::int16_t summa(FormDef* f, Marr args, std::int16_t* io);
