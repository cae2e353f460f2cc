#pragma once
#include "support/dstr.h"

// Pop-ups that inkey opens by itself: Ctrl+K the calculator, Ctrl+R the
// calendar. Each saves and restores what it covers, the cursor and the
// colour string, and ignores its own key while it is open (no nesting).

// The calculator. Returns the result text (right-justified in 31
// characters, owned by the caller) when closed with F10, null when closed
// with Esc or when it is already open.
Dstr calc();
// The calculator as inkey runs it: the result is discarded.
void calcul();
// The three-month calendar; on return the last key is 0.
void calendar();
