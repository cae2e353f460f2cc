#pragma once
// A file that a run keeps beside another one while it changes that one
// (a journal beside its table): made in place under its exact name,
// never through a link at that name, locked while in use, and checked
// for who made it. Its name is the system's own, as file_beside gives it:
// no lookup of another letter case. Each call reports failure by its
// result and leaves the error number in file_error().
#include <cstdint>
#include <string>

// The system's name of the file beside the existing file name (a DOS
// name, found as every name is) that has its name with the three letters
// of its extension replaced by those of ext, in their letter case: beside
// T.DBF, "jnl" gives T.JNL. A name without a three-letter extension gets
// "." and ext.
std::string file_beside(const char* name, const char* ext);
// The last part of a system name.
std::string file_last_part(const std::string& path);

// Creates path, which must not exist, for reading and writing, with the
// permission bits of the open file like (less the umask); fd or -1
// (EEXIST when something is there, a link included).
int file_create_new(const std::string& path, int like);
// Opens path without following a link at it and without waiting on
// anything that is not an ordinary file; fd or -1.
int file_open_held(const std::string& path, bool write);
// An exclusive advisory lock on the whole file, released by file_unlock
// or by closing the descriptor. Without wait: -1 and EWOULDBLOCK when
// another open descriptor holds it. A file system that keeps no locks
// counts as granting every one.
int file_lock(int fd, bool wait);
int file_unlock(int fd);

struct HeldInfo {
  bool regular;       // an ordinary file
  bool ours;          // owned by the user running the program, or by root
  bool named;         // still the file under path (not removed or replaced)
  std::int64_t size;
};
int file_held_info(int fd, const std::string& path, HeldInfo* info);  // 0 or -1
// The names the open file has (0 once removed), or -1.
int file_links(int fd);

int file_delete_held(const std::string& path);  // 0 or -1
