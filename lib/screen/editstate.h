#pragma once

// Line editor settings, process-wide; the form engine sets them before it
// calls the editor. Flags: 0 off, non-zero on.
extern int ed_allow;        // typing, Delete and Backspace may change the text
extern int ed_more;         // ">" right of the window while more text follows
extern int ed_showmode;     // insert/replace indicator at row 0, column 71
extern int ed_arrowsleave;  // Left and Right end the edit
extern int ed_insert;       // insert mode; every run starts in replace mode

// The running form's mode. The form engine keeps it current; the editor
// accepts "<" and ">" in query input, and the index engine's warnings show
// its number.
enum FormMode : int {
  FM_NEW = 0,    // a new record is typed
  FM_VIEW = 1,   // records are viewed and corrected
  FM_QUERY = 2,  // a query is typed
  FM_FOUND = 3,  // the records the query matches are stepped through
};
extern FormMode Formmode;
