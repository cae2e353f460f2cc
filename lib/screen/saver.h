#pragma once
// The screen saver of the key wait (flatout only).

inline constexpr int kIdleMs = 60000;  // idle time before the saver starts

// Runs until a key is waiting; the key is left for the caller.
void screensaver();
