#pragma once

// The fatal exit: message and code on standard output (after the terminal
// is restored), then the process ends with the code as exit status (a code
// of 0 or below, or above 255, exits as 255, so a failure never looks like
// success; the message shows the real code). The run's temporary files
// (platform/signals.h) are removed; no exit handlers run.
[[noreturn]] void Err_stop(const char* message, int code);

// Run by Err_stop after the message, before the process ends: a program's
// own clean-up (its half-written files). Null by default.
extern void (*Err_cleanup)();

// The error report: message and code at the bottom of the screen; waits
// until a key is available without taking it; returns 0.
int Err_wait(const char* message, int code);

// The screen's part of the two exits, installed by the screen layer: stop
// leaves the screen as the fatal exit wants it; report writes the report's
// lines at the bottom of the screen and waits for a key. Without a screen
// the fatal exit only restores the console and the report goes to
// standard error.
struct ErrScreen {
  void (*stop)();
  void (*report)(const char* text);
};
extern ErrScreen Err_screen;

// The two exits for a message about a file: the message, a blank and the
// file's name, so that the user knows which file it was.
[[noreturn]] void Err_stopname(const char* message, const char* name, int code);
int Err_waitname(const char* message, const char* name, int code);
