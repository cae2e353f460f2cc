#pragma once

extern int statrow;             // row of the status line, 23
extern const char* hintcolors;  // "key colours,text colours" or null

void statmsg(const char* text, int keepcursor, const char* colours, int wait, int quiet);
void hintline(const char* text, int row, int clear);
void keyhints(const char* text, int row);
