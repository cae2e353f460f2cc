#pragma once

// The fatal exit: message and code on standard output (after the terminal
// is restored), then the process ends with the code as exit status (a code
// of 0 or below, or above 255, exits as 255, so a failure never looks like
// success; the message shows the real code). No exit handlers run.
[[noreturn]] void Err_stop(const char* message, int code);

// Run by Err_stop after the message, before the process ends: a program's
// own clean-up (its half-written files). Null by default.
extern void (*Err_cleanup)();

// The error report: message and code at the bottom of the screen; waits
// until a key is available without taking it; returns 0.
int Err_wait(const char* message, int code);

// The two exits for a message about a file: the message, a blank and the
// file's name, so that the user knows which file it was.
[[noreturn]] void Err_stopname(const char* message, const char* name, int code);
int Err_waitname(const char* message, const char* name, int code);
