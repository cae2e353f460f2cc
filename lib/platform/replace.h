#pragma once
// Files that appear whole or not at all: written under an unpredictable
// name beside their target and renamed over it when complete. Names are
// DOS names, as in files.h; failures leave the error in file_error().
#include <string>

// Whether a new file may take target's place: 0, or -1 when an ordinary
// file stands there that the run may not write (a read-only file: EACCES,
// EROFS) or target is a directory (EISDIR).
int file_replaceable(const char* target);

// Creates a file for reading and writing beside a replaceable target:
// target's directory, "~", twelve random letters and digits, and ext
// (".dbf" for a table to be opened by name). Made with O_EXCL and
// O_NOFOLLOW, mode 0600, and kept as a temporary file of the run
// (signals.h) until renamed or removed. fd or -1; *temp gets the name.
int file_create_beside(const char* target, const char* ext, std::string* temp);

// Renames temp over target. temp first takes target's mode, and its owner
// and group as far as the run may set them, when target is an ordinary
// file; else the mode is 0666 less the umask. A symlink at target is
// replaced, not followed. 0 or -1.
int file_rename_over(const char* temp, const char* target);

// The same, for a file made only when missing: an ordinary file that
// stands at target by now (another run made it) is kept, and temp goes.
int file_rename_new(const char* temp, const char* target);

// Removes temp, which is no longer wanted.
void file_discard(const char* temp);
