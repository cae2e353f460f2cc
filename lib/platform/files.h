#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Files with DOS semantics. Names are CP866; "\" and "/" both separate
// directories. A name that does not exist exactly is looked up without
// regard to case, component by component (CLIENTS.DBF for clients.dbf).
// Every function reports failure by its result and leaves the error
// number in file_error().

// The Linux path for a DOS name: separators mapped, case resolved for the
// components that exist in some case, UTF-8 for the file system (but see
// file_name_outside).
std::string dos_path(const char* name);

// A file name given from outside (a command-line argument), in the
// locale's character set: its CP866 form, for use inside. From then on
// that name is the bytes given on the disk, and so are the names derived
// from it (the same up to the first "." of its last component) and the
// directories they share; their case is looked up in the locale's set.
std::string file_name_outside(const char* arg);

int file_error();  // errno of the last failed operation

// Opened to be written, a name that is a symlink fails (ELOOP): a file
// changed in place is never reached through one. Files written whole are
// made under another name (replace.h).
int file_open(const char* name, bool write);  // fd, or -1
int file_create(const char* name);            // create or truncate, read/write; fd or -1
// Opens read/write, or read-only if the file may only be read or is
// reached through a symlink; *readonly tells which.
int file_open_rw_or_ro(const char* name, bool* readonly);
long file_read(int fd, void* buf, std::size_t n);         // bytes read (short only at end), -1
long file_write(int fd, const void* buf, std::size_t n);  // n, or -1 (a short write is an error)
// At a position, without moving the file position: one system call each.
long file_read_at(int fd, std::int64_t pos, void* buf, std::size_t n);         // as file_read
long file_write_at(int fd, std::int64_t pos, const void* buf, std::size_t n);  // as file_write
std::int64_t file_seek(int fd, std::int64_t offset, int whence);  // new position, or -1
std::int64_t file_tell(int fd);
std::int64_t file_size(int fd);
// What tells one file from another whatever the name it was opened by.
struct FileId {
  std::uint64_t dev, ino;
};
int file_id(int fd, FileId* id);  // 0 or -1
int file_truncate(int fd, std::int64_t size);  // 0 or -1
int file_dup(int fd);                          // fd or -1
int file_sync(int fd);                         // data on the disk; 0 or -1
// What DOS needed after appends and rewrites so that the directory knew the
// file's length (duplicating and closing the handle); 0 or -1.
int file_commit(int fd);
int file_close(int fd);                        // 0 or -1
int file_delete(const char* name);             // 0 or -1
bool file_exists(const char* name);            // an ordinary file (not a directory); "*" and "?" in the last component match as in DOS
bool file_same(int fd, const char* name);      // the open file is the named one (by any name or link)

// Text-mode streams: writing turns "\n" into CR LF; reading gives lines
// ended by "\n" whether the file had CR LF or LF; Ctrl-Z ends the text
// when only line ends and Ctrl-Z follow it, and is data elsewhere.
struct TextFile;
TextFile* text_open(const char* name, const char* mode);  // "r", "w" or "a"; nullptr on failure
TextFile* text_fdopen(int fd, const char* mode);          // the same over an open file, which it then owns
// Drops what was written so far (the file is cut to nothing) and writes
// again from the start; false on failure.
bool text_rewrite(TextFile* f);
// Like fgets: at most size-1 characters, up to and including "\n"; a longer
// line comes in pieces. nullptr at the end or on error (text_failed tells).
char* text_gets(char* buf, int size, TextFile* f);
// The same, returning the characters read (0 at the end or on error), so
// that a NUL inside the line does not hide where it ends.
std::size_t text_getn(char* buf, int size, TextFile* f);
// The next line in place, without its line end: at most max of its
// bytes (the rest of a longer line is read and dropped), *len of them at
// the result, valid until the stream is read again; *nul tells whether
// they hold a NUL byte. nullptr at the end or on error (text_failed tells).
const char* text_line(TextFile* f, std::size_t max, std::size_t* len, bool* nul);
bool text_failed(TextFile* f);
bool text_write(TextFile* f, const char* s, std::size_t n);
bool text_puts(TextFile* f, const char* s);
// The free part of the stream's buffer, at least n bytes (*room tells how
// many), for a writer that puts its text there itself, line ends as they
// go to the file (CR LF): nullptr when n exceeds the buffer or a write
// failed. text_wrote then takes the bytes written there, at most *room;
// any other write meanwhile voids the pointer.
char* text_reserve(TextFile* f, std::size_t n, std::size_t* room);
void text_wrote(TextFile* f, std::size_t n);
std::int64_t text_tell(TextFile* f);
bool text_seek(TextFile* f, std::int64_t offset, int whence);
int text_close(TextFile* f);  // 0, or -1 if a write or the close failed
