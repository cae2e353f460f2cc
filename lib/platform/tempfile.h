#pragma once

// A private scratch file: created in $TMPDIR (or /tmp) with mode 0600 and
// removed from its directory at once, so it vanishes with its descriptor
// and no other run can see or clobber it. fd, or -1 (file_error tells).
int file_temp();
