#pragma once
// Keyboard in BIOS terms. A key is its character code (1..255, CP866), or
// 1000 + scan code for keys whose character code is 0 (F1 = 1059,
// Up = 1072, Alt+F10 = 1113, Ctrl+PgUp = 1132).

// True when a key is waiting; it is not taken.
bool kbd_ready();

// Takes the next key. timeout_ms < 0 waits without limit, 0 only polls,
// > 0 waits at most that long. Returns 0 when no key came.
int kbd_read(int timeout_ms);

// The BIOS Insert toggle: flipped by every Insert key read, and shown by
// the cursor shape.
bool kbd_insert();
void kbd_set_insert(bool on);

// Waits until a key is available, without taking it. Headless with an
// empty queue this ends the run like any wait without a limit.
void kbd_wait();
