#pragma once

extern int statrow;             // row of the status line, 23
// The hint lines' colours: "key colours,text colours", empty for the
// defaults. The screen layer keeps its own copy, so the text a caller set
// it from may go away; sethintcolors(null) goes back to the defaults.
inline constexpr int kHintColoursSize = 32;
extern char hintcolors[kHintColoursSize];
void sethintcolors(const char* colours);  // cut to fit

void statmsg(const char* text, int keepcursor, const char* colours, int wait, int quiet);
void hintline(const char* text, int row, int clear);
void keyhints(const char* text, int row);
