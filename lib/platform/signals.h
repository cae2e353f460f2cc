#pragma once
// How a run ends when it is told to, and the files it must not leave.

// Ignores SIGXFSZ, so that a write beyond the file size limit fails with
// EFBIG. On SIGTERM, SIGHUP, SIGINT and SIGQUIT (each unless it was
// ignored when the run began) the temporary files below are removed, the
// terminal is given back, and the process ends by the signal's default
// action, so that its caller sees the signal.
void signals_start();

// Files that exist only while the run lasts (DOS names): removed by those
// signals, by the fatal exit (Err_stop) and by temps_remove. Each name is
// resolved when kept, so that the signal handler only unlinks.
void temps_keep(const char* name);
void temps_forget(const char* name);
void temps_remove();
