#pragma once
// The form engine: form descriptions, the form driver with its field loop,
// trigger scripts and the built-in trigger functions. This header is what
// the programs and trigger functions use; formint.h holds the engine's own.
#include <cstdint>

#include "screen/editstate.h"
#include "support/arrays.h"
#include "support/dstr.h"

// A flag string: one byte per field after a leading placeholder; byte k is
// the flag of field k, zero meaning "not set". n counts the bytes held, so
// a flag beyond them reads as not set.
struct FlagStr {
  char* f;
  int n;
};
inline int flagset(const FlagStr& s, int k) { return k >= 0 && k < s.n && s.f[k] != 0; }

// A form loaded from its description file. Every member starts empty; the
// owner releases it with Formfree. Per-field arrays are numbered from 1.
struct FormDef {
  Iarr widths, lengths, decimals, rows, columns, last_rows;
  Iarr spare_ints;
  Marr values;        // edit buffers, each held at the field's length
  Marr names, types;
  Marr query_values;
  Marr headings, enter_triggers, leave_triggers;
  Dstr record_trigger, after_record_trigger, start_trigger, unused_bb;
  Marr key_triggers, early_key_triggers;
  Marr spare_lists[4];
  Dstr unused_bfr, end_trigger;
  FlagStr required, bound, enterable, shown, queryable, carried, fixed, frozen, locked;
  Dstr spare_texts[13];
};

int Formfields(const FormDef* f);  // the field count: items of FN:
void Formfree(FormDef** f);

// A trigger function: the running form, the argument list (item 1 the name
// as written, then the arguments) and the in/out value shared by the
// statements of one script run. Returns 0, or negative on an error.
using TrgFunc = std::int16_t (*)(FormDef* f, Marr args, std::int16_t* io);
struct TrgEntry {
  const char* name;  // an empty name ends a table
  TrgFunc fn;
};

// The program's own function table, searched after the library's. Programs
// without functions of their own leave it at the empty table.
extern const TrgEntry* Progfuncs;

// Runs a trigger script. *io preset negative makes a missing function
// silent (hooks). Returns the last function's result; -1 for an empty
// script or a failed lookup (0 when the failure is silent).
int call_trg(FormDef* f, const char* script, std::int16_t* io);

// Field number (from 1) of the first field named so, without regard to
// case, trailing blanks ignored; -1 when none.
int Formfield(const FormDef* f, const char* name);

// Writes the current buffers as a record (append in new-record mode,
// rewrite otherwise). 0 when written, non-zero when refused.
int Formwrite(FormDef* f);

// Runs the form driver on a form string. hand, when not null, hands a
// FormDef in (its values seed the buffers; it is freed) and receives the
// run's FormDef back. Result: -1 not prepared; the written flag (0 or 1)
// when the user leaves; a binding's exit code plus the written flag when a
// binding ends the form.
int Formrun(const char* formstring, FormDef** hand);

// A status message for the next form run to show once it has started (the
// start clears the status line); the run takes it and frees it.
extern Dstr Formnotice;

// The form engine state: one process-wide record, pushed by every driver
// run and popped when it returns, so a trigger may run a nested form.
struct FormState {
  // Driver and field loop.
  FormMode mode;
  int curfield;             // field where entry resumes, from 1
  int curline;              // block line of the current record, from 1
  std::int32_t currec;      // record the form stands on, 0 when none
  std::int32_t toprec;      // record shown on the block's first line
  std::int32_t lastpainted; // top record of the last whole-block paint
  Larr blocklist;           // records shown on the block's lines
  int modified;             // buffers changed since loaded or written
  int repaint;              // record lines must be painted again
  int written;              // a record was written (or the table packed)
  int deleted;              // a record was deleted
  int entering;             // 1 while an enter trigger runs, 0 while a leave trigger runs
  int painting;             // buffers are being loaded for painting the block
  int key_changed;          // an edited field is part of the controlling index's key
  int firstscroll;          // first scrolled field of the automatic layout

  // Names and lists from the form string.
  Dstr table, form, indexes, keys;

  // Options (defaults as in formstate_reset).
  int wrap, single, viewonly, noopen, noclose, updown, newatend, delask, showtitle,
      sprav, kesc, showindex, nohelp, noread, clearnew, contmark, nolencheck, noins,
      noedit, lrout, chww;
  int msgrow;               // status row (NSS)
  Dstr hintcol;             // HC: the help colours statrow's hint lines use
  Dstr fixedcol;            // WC: colour of fixed fields
  Dstr colours[4];          // %Z: static text, current field and line, other fields, boxes

  // Block shape (BMB line).
  int lines, rowstep, autorow, autofirst, autolast;
  int autolayout;           // first columns item negative

  // Help texts per mode (index mode + 1), extra help lines and the "T" lines.
  Dstr helps[5], titles[5];
  int helpfromform[5];      // set by a "%H" line: not rebuilt by the driver
  Marr extrahelps;
  Marr tonce, tperline;

  // Directories from rpath.dbf, each empty or ending in "\".
  Dstr rootdir, formdir, basedir, spravdir;
  Dstr tabprefix;           // table-directory prefix for BT and IT names

  // Saved screens: the whole screen at form start, the form window.
  char* savedscreen;
  char* savedwindow;

  // Items of the form string that live for one run.
  int noclearwin;           // NC
  int startnew;             // NEW
  int askwrite;             // NK absent: the write question is asked
  int ncud;                 // SD/SU work (NCUD absent)
  int nrsc;                 // NRSC
  int pack;                 // NPACK absent: pack after deletes
  int acex, nfex;
  int window[4];            // W: top, left, bottom, right
  Dstr scope, filter;       // SKI, SF
  std::int32_t fz, pz;      // FZ, PZ (0: not given)
  int np, nb;               // NP, NB
  Dstr fillcol;             // FC
  int loadonly;             // the main loop does not run (ZAP on an empty table)
  int nohelpfromform;       // no "%H" line at all: the driver may rebuild help lines
  std::int32_t prevrec;     // record current before a new record was started
  std::int32_t queryrec;    // record current before query input began
  int hastable;             // the form works on a table of its own (or NO)
  Dstr area;                // that table's work area
  int justwrote;            // a new record was just written
  int failedwrite;          // the last write was refused: entry goes on
  Iarr tablefields;         // per form field: its field number in the table, 0 none
  const void* mappedarea;   // the work area tablefields was made for
};
extern FormState fs;
