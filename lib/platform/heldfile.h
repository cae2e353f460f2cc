#pragma once
// A file that a run keeps beside another one while it changes that one
// (a journal beside its table): made in place under its exact name (no
// lookup of another letter case, never through a link at that name),
// locked while in use, and checked for who made it. Names are CP866 as
// everywhere; each call reports failure by its result and leaves the
// error number in file_error().
#include <cstdint>
#include <string>

// The name of an existing file with every part in the letter case it has
// on the disk ("/" between the parts); the name itself when nothing is
// found.
std::string file_found_name(const char* name);

// Creates name, which must not exist, for reading and writing, with the
// permission bits of the open file like (less the umask); fd or -1
// (EEXIST when something is there, a link included).
int file_create_new(const char* name, int like);
// Opens name without following a link at it and without waiting on
// anything that is not an ordinary file; fd or -1.
int file_open_held(const char* name, bool write);
// An exclusive advisory lock on the whole file, released by file_unlock
// or by closing the descriptor. Without wait: -1 and EWOULDBLOCK when
// another open descriptor holds it. A file system that keeps no locks
// counts as granting every one.
int file_lock(int fd, bool wait);
int file_unlock(int fd);

struct HeldInfo {
  bool regular;       // an ordinary file
  bool ours;          // owned by the user running the program, or by root
  bool named;         // still the file under the name (not removed or replaced)
  std::int64_t size;
};
int file_held_info(int fd, const char* name, HeldInfo* info);  // 0 or -1
// The names the open file has (0 once removed), or -1.
int file_links(int fd);

// Removes name as given (no lookup of another letter case); 0 or -1.
int file_delete_held(const char* name);
