#pragma once
// Shared by the files of the form engine only.
#include <cstdint>

#include "form/form.h"
#include "form/trg.h"

// Array lengths with an absent array counting as empty.
inline int llen(const std::int32_t* a) { return a ? a[0] : 0; }
inline int ilen(const std::int16_t* a) { int n = I_ALEN(a); return n > 0 ? n : 0; }
inline int mlen(const Marr a) { int n = M_ALEN(a); return n > 0 ? n : 0; }

// Loading a description (formload.cpp). name: a form name with or without
// an extension; the extension of its last path component becomes ".opf".
// 0 loaded, -1 no such file (after the message), -2 refused (after the
// message: a field's value length cannot hold its shown form).
int form_load(const char* name, FormDef** f, Marr* tonce, Marr* tperline);
// Makes every per-field array at least n long, so that a short list reads
// as empty items; values and query buffers at their lengths.
void form_complete(FormDef* f);
// Widths of the shown forms of the converted types, 0 for other types.
int shown_length(char type);
int stored_length(char type);
char field_type(const FormDef* f, int i);  // first letter of types[i], 'C' when none

// The engine state (formstate.cpp).
void formstate_reset();
void formstate_push();
void formstate_pop();

// Form strings, directories and names (formstring.cpp, rpath.cpp).
void formstring_parse(const char* text);
void rpath_read();
// *out becomes dir + the name; the extension of the name's last path
// component, when ext is given, is replaced by ext.
void form_name(Dstr* out, const char* dir, const char* name, const char* ext);

// Preparation (prepare.cpp): 0 ready, -1 the form cannot run.
int form_prepare(FormDef** f);
// The help texts per mode, rebuilt from the options.
void help_defaults();
void help_newrecord(int written);

// Buffers (buffers.cpp).
void load_buffers(FormDef* f);
// Value of field i as stored in the table, from its shown form.
void shown_to_stored(char type, const char* shown, Dstr* out);
void stored_to_shown(char type, const char* stored, Dstr* out);
// Stores text into field i's buffer at the field's length (pad or cut).
void set_value(FormDef* f, int i, const char* text);
int fieldlen(const FormDef* f, int i);
int in_table(const FormDef* f, int i);  // bound and present in the open table
int table_field(const FormDef* f, int i);  // its number in the current table, 0 none
const char* table_value(const FormDef* f, int i);  // only for a field in the table
int has_table();                        // the form works on a table
int matches_query(FormDef* f);          // the loaded record matches the query

// Painting (paint.cpp).
void paint_lines(std::int32_t top, FormDef* f, int line);
int paint_block_upward(FormDef* f);
void paint_field(FormDef* f, int i, int line, const char* colour);
int field_row(const FormDef* f, int i, int line);
int auto_row(int line);
const char* form_colour(int k);  // colours 1-4
void paint_headings(FormDef* f);
// Column of field i in the automatic layout from the sideways position, or
// -1 when it is not on the screen.
int auto_column(const FormDef* f, int i);
int heading_width(const FormDef* f, int i);

// The field loop (fieldloop.cpp).
void field_loop(FormDef* f, std::int32_t top);
int visited_in_mode(const FormDef* f, int i);

// Record stepping for the driver and the painting: the next (dir +1) or
// previous record that is visible and, in query execution, matches.
// Returns 1 when one was reached, 0 at the end (the table back on the
// record it started from).
int step_record(FormDef* f, int dir);
void goto_record(std::int32_t n);

// Keeps the current colour string and puts it back when it goes.

// Messages on the status line in "Б/Ч+" with the error tone.
void form_status(const char* text, int wait = 0, int quiet = 0);
void status_clear();

// Runs the hook "name form" silently for the running form; 1 when it
// refuses.
int run_hook(FormDef* f, const char* name);

// The driver's actions (moves.cpp). settle_record: the decision of
// leaving a changed record for the last key: 0 go on with the key, 1 back
// to entry (the key is cancelled), 2 the changes were dropped.
enum { SETTLE_GO = 0, SETTLE_STAY = 1, SETTLE_DROPPED = 2 };
int settle_record(FormDef* f);
void set_mode(FormMode mode);
void start_new_line(FormDef* f);
void next_record(FormDef* f);
void prev_record(FormDef* f);
void next_block(FormDef* f);
void prev_block(FormDef* f);
void delete_record(FormDef* f);
void query_key(FormDef* f);
void repaint_line(FormDef* f, int colour);
