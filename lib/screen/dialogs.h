#pragma once
#include "screen/screen.h"

SavedBlock msgbox(const char* text, const char* colours, int blink, int top, int left);
int ask(const char* question, const char* colours, int top, int left);
int buttons(int row, int left, int gap, int right, const char* colours, int first, const char* labels);
SavedBlock progress(const char* title, double* step, int top, int left, const char* colours);
// flatout shows the prompt on row 23; flatin on the given row.
void anykey(int row = 23);
