#pragma once

// Line editor settings, process-wide; the form engine sets them before it
// calls the editor. Flags: 0 off, non-zero on.
extern int ed_allow;        // typing, Delete and Backspace may change the text
extern int ed_more;         // ">" right of the window while more text follows
extern int ed_showmode;     // insert/replace indicator at row 0, column 71
extern int ed_arrowsleave;  // Left and Right end the edit
extern int ed_insert;       // insert mode; every run starts in replace mode

// The running form's mode: 0 new record, 1 view/correct, 2 query input, 3
// query execution. The form engine keeps it current; the editor accepts
// "<" and ">" in query input, and the index engine's warnings show it.
extern int Formmode;
