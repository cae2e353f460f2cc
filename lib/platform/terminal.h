#pragma once
// The terminal back end, inside the platform layer only.
#include <cstddef>

#include "platform/console.h"

bool term_start();   // raw mode, alternate screen, signal handlers; false if not a terminal
void term_stop();    // restores the terminal; idempotent, async-signal-safe enough for a fatal exit
// Shows the cells (kVideoBytes) and the cursor: only what changed since the
// last call unless a full repaint is due (first draw, resize).
void term_draw(const unsigned char* cells, const CursorState& cursor);
bool term_key_ready();
int term_key(int timeout_ms);  // same contract as kbd_read
void term_bell();
