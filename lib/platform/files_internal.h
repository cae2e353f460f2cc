#pragma once
// Shared by the file modules of the platform layer only.

// Records err as the error of the last failed file operation; returns -1.
int file_fail(int err);
