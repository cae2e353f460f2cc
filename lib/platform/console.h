#pragma once
#include <string>
#include <vector>

// The two back ends that show video memory and deliver keys.
//
// console_terminal: an xterm-compatible terminal in raw mode on the
// alternate screen. Restored by console_restore, at normal exit, and on
// SIGINT, SIGTERM and SIGHUP. Returns false (and changes nothing) when
// standard input is not a terminal. When standard input is a terminal but
// standard output is not (output sent to a file), the screen goes to the
// controlling terminal and standard output is given back to the file when
// the terminal is restored.
//
// console_headless: no terminal; keys come from a queue, the screen is
// read back by the functions below. Time spent waiting for a key with an
// empty queue passes at once (the clock moves on), and a wait without a
// limit on an empty queue ends the run with a message on standard error
// and exit status 3.
//
// Before either is started the platform runs headless with an empty queue.
bool console_terminal();
void console_headless();
bool console_is_headless();

// Leaves the terminal as it was found; safe to call more than once and
// from a fatal exit.
void console_restore();

// Headless keys: appended to the queue.
void headless_keys(const std::vector<int>& keys);
// The same for key bytes (keyscript.h), taken over without a copy.
void headless_key_bytes(std::string&& keys);
// Keys that arrive later: they are appended to the queue but are not
// waiting until the clock has moved ms on from now (a wait in between
// passes the time, as every headless wait does).
void headless_keys_after(int ms, const std::vector<int>& keys);
void headless_clear_keys();
// For a run driven by a key script: when the queue is used up, the first
// wait without a limit gets Esc (27), as if the user pressed it; only a
// wait after that ends the run (status 3), and then the message on
// standard error is followed by the last screen as text.
void headless_escape_at_end(bool on);
int headless_pending();
// The run's work is done (its output is in place): from now on a wait
// that finds the keys used up ends the run with status 0 and no message,
// whatever the script did after the work.
void headless_work_done();

// The screen as 25 lines of 80 characters, UTF-8 (CP866 mapped to Unicode),
// lines ended by '\n'.
std::string headless_text();
// One row as UTF-8 without the line end.
std::string headless_row(int row);
// Cursor as last set: row, column, visible, block shape.
struct CursorState { int row, col; bool visible, block; };
CursorState headless_cursor();
