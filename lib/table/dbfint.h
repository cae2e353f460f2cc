#pragma once
// Shared by the files of the table engine only.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "table/dbf.h"

// Slots: store the current area's flags and length into its slot, and make
// another slot current (null: none).
void slot_save();
void slot_load(AreaSlot* s);

// File position of record n (from 1).
inline std::int64_t dbf_recpos(const WorkArea* a, std::int32_t n) {
  return std::int64_t(a->header.hdrlen) + std::int64_t(n - 1) * a->header.reclen;
}

// Writes n bytes at pos through the current area's handle. A table opened
// for reading only fails with the error of its open; any other failure
// ends the run with "who - Ошибка записи файла..." and the system's code.
void dbf_write_at(std::int64_t pos, const void* buf, std::size_t n, const char* who);
// The same, but a failure of the write itself returns false with the
// error in file_error(), for callers that put the file back first.
bool dbf_try_write(std::int64_t pos, const void* buf, std::size_t n);
[[noreturn]] void dbf_write_failed(const char* who, int err);
// Writes one record and the end-of-file byte (n bytes) at pos, the place
// of the end-of-file byte; the file and the tally grow by one record. A
// failure cuts the file back to what it was and ends the run as above.
void dbf_grow(std::int64_t pos, const void* buf, std::size_t n, const char* who);
// Duplicates the handle and closes the duplicate, so that the system
// records the file as it now stands.
void dbf_commit(const char* who);

// Dbfappend while Dbfbulk is on: the record goes into the area's buffer.
void dbf_bulkappend(WorkArea* a);

// Every field value becomes length blanks.
void dbf_blankvalues(WorkArea* a);
// The record image of the field values: a blank, then each value up to its
// NUL, padded with blanks to the field length.
void dbf_image(const WorkArea* a, char* dst);
// Empties the read-ahead window.
void dbf_rareset(WorkArea* a);
// The current record inside the read-ahead window, or null when the window
// does not hold it.
inline char* dbf_current(WorkArea* a) {
  std::int32_t n = a->recno;
  if (n < 1 || n < a->rafirst) return nullptr;
  std::int64_t at = std::int64_t(n - a->rafirst) * a->header.reclen;
  if (at + a->header.reclen > a->rafill) return nullptr;
  return a->rabuf + at;
}

// Copies a field of len bytes. Fields are short: two overlapping moves of
// a fixed width do it without a call.
inline void dbf_copyfield(char* dst, const char* src, std::size_t len) {
  if (len >= 16 && len <= 32) {
    std::memcpy(dst, src, 16);
    std::memcpy(dst + len - 16, src + len - 16, 16);
  } else if (len >= 8 && len < 16) {
    std::memcpy(dst, src, 8);
    std::memcpy(dst + len - 8, src + len - 8, 8);
  } else if (len >= 4 && len < 8) {
    std::memcpy(dst, src, 4);
    std::memcpy(dst + len - 4, src + len - 4, 4);
  } else if (len > 32) {
    std::memcpy(dst, src, len);
  } else {
    for (std::size_t i = 0; i < len; i++) dst[i] = src[i];
  }
}

// Loads the record at rec (inside the window) into the field values.
inline void dbf_loadrecord(WorkArea* a, char* rec) {
  a->recptr = rec;
  a->deleted = rec[0] == '*';
  // Locals: the stores into the values could otherwise alias the field table.
  const FieldDesc* f = a->fields;
  for (const FieldDesc* end = f + a->nfields; f < end; f++) {
    char* value = f->value;
    std::size_t len = f->length;
    dbf_copyfield(value, rec + f->offset, len);
    value[len] = '\0';
  }
}

// Dbfreccount for an open area, without the call when the length is known.
inline std::int32_t dbf_count(WorkArea* a) {
  return a->countlen == Curlen ? a->count : Dbfreccount();
}
// Blanks the bytes of a record image that lie after the last field.
void dbf_imagetail(const WorkArea* a, char* dst);

// Loads the header stamp bytes into Dbfstamp.
void dbf_stamp(const unsigned char raw[32]);

// Opens the indexes of the current area from the two "*" lists as Dbfuse
// does; with rebuild every index that has a file is built anew first.
void dbf_openindexes(const char* ntxlist, const char* keylist, bool rebuild);

// Releases the parsed filter of an area.
void dbf_freefilter(WorkArea* a);
