#pragma once
#include <string>

// A private scratch file: created in $TMPDIR (or /tmp) with mode 0600 and
// removed from its directory at once, so it vanishes with its descriptor
// and no other run can see or clobber it. fd, or -1 (file_error tells).
int file_temp();
// The directory file_temp uses, in CP866 with a "/" at its end, for the
// messages about such a file.
std::string file_temp_dir();
