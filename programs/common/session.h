#pragma once
// What both programs do around their transfer: the command line, the key
// script of a run without a terminal, the screen, the statuses a script
// can rely on, and the files to remove when a run ends early.
#include <string>
#include <vector>

// "flatout" or "flatin": the prefix of the program's own messages.
const char* program_name();

// Set when standard input is not a terminal: keys come from it as a key
// script and nothing is shown.
extern bool scripted;

// Handles the options before the arguments: -h/--help and --version (the
// run ends with status 0), -e/--encoding NAME (an unknown NAME ends the
// run without a transfer), "--" (the end of the options). Then reads and
// checks the key script (a bad one ends the run with status 2 before
// anything is done) and returns the positional arguments in CP866.
// Without arguments it writes the usage text, and for a first argument
// that names no file the missing-file message, and ends the run without a
// transfer.
std::vector<std::string> session_start(int argc, char** argv, const char* usage);

// The character set of the text file given by -e, open for the run; null
// when there is none: the text is CP866, as the tables. Asked for every
// line of a transfer.
struct Recode;
extern Recode* text_set;
inline Recode* text_recode() { return text_set; }

// Starts the screen: the terminal, or headless with the script's keys.
// From here on a scripted run's standard output is its standard error, so
// that fatal messages reach the script there.
void session_screen();

// The output has replaced the old file: whatever the script does from
// here on, the run ends with status 0.
void transfer_done();

// The status of a run that ends without a transfer: 1 in a scripted run
// (so a script sees it), 0 at a terminal.
int no_transfer();

// Ends the run without a transfer: the terminal is given back, the
// message (CP866) goes to standard error, the status is no_transfer()'s.
[[noreturn]] void refuse(const std::string& message);

