#pragma once
#include <string>

// A private scratch file: created in $TMPDIR (or /tmp) with mode 0600 and
// removed from its directory at once, so it vanishes with its descriptor
// and no other run can see or clobber it. fd, or -1 (file_error tells).
int file_temp();
// The same with a name, for a caller that can only open the file by
// name (an index built for one run): created in $TMPDIR with O_EXCL, mode
// 0600; *name (CP866) gets it. The caller opens it, then removes the name.
int file_temp_named(const char* prefix, const char* ext, std::string* name);
// The directory file_temp uses, in CP866 with a "/" at its end, for the
// messages about such a file.
std::string file_temp_dir();
