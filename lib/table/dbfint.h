#pragma once
// Shared by the files of the table engine only.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/files.h"
#include "table/dbf.h"

// A table file open in one or more work areas. One process owns its
// tables, so two areas on one file (two names for it, or the same name
// twice) share its length here instead of asking the system each time.
struct DbfJournal;
struct DbfFile {
  FileId id;
  std::int64_t len;  // the length as the engine counts it (Curlen)
  bool noeof;        // the file lacks its end-of-file byte
  int users;         // areas open on it
  DbfFile* next;
  DbfJournal* journal;  // of its inserts and packs (journal.h), or null
};

// The file already open in another area, now with one user more, or null.
DbfFile* dbf_file_find(const FileId& id);
// A file not open before, with its first user.
DbfFile* dbf_file_new(const FileId& id, std::int64_t len, bool noeof);
// One user less; the last one releases it.
void dbf_file_detach(DbfFile* f);
// Sets the current area's file length, for every area on that file.
void dbf_setlen(std::int64_t len);
// After a change through the current area: the other areas on its file
// take its tally and forget their read-ahead windows.
void dbf_share();

// The other areas on the current area's file, while a change moves
// records: each is to stand on its record at its new number (now).
struct DbfMove {
  AreaSlot* slot;
  std::int32_t was, now;
};
// The other areas and their record numbers (now = was); the count. *out
// is null when there are none; label names a failed allocation.
int dbf_moves(DbfMove** out, const char* label);
// Puts each area on record now and loads it (an area not standing on a
// record is left alone); releases the list.
void dbf_follow(DbfMove* m, int n);

// Slots: store the current area's flags and length into its slot, and make
// another slot current (null: none).
void slot_save();
void slot_load(AreaSlot* s);

// File position of record n (from 1).
inline std::int64_t dbf_recpos(const WorkArea* a, std::int32_t n) {
  return std::int64_t(a->header.hdrlen) + std::int64_t(n - 1) * a->header.reclen;
}

// The table that file messages name: the current area's, or the one whose
// pending operation an open finishes before any area holds it
// (dbf_finishing sets it for that while, null clears it).
const char* dbf_msgname();
void dbf_finishing(const char* filename);

// Writes n bytes at pos through the current area's handle. A table opened
// for reading only fails with the error of its open; any other failure
// ends the run with "who - Ошибка записи файла..." and the system's code.
void dbf_write_at(std::int64_t pos, const void* buf, std::size_t n, const char* who);
// The same, but a failure of the write itself returns false with the
// error in file_error(), for callers that put the file back first.
bool dbf_try_write(std::int64_t pos, const void* buf, std::size_t n);
[[noreturn]] void dbf_write_failed(const char* who, int err);
// Ends the run as the first write would when the current area may only
// be read; returns otherwise.
void dbf_need_write();
// Writes one record and the end-of-file byte (n bytes) at pos, the place
// of the end-of-file byte; the file and the tally grow by one record. A
// failure cuts the file back to what it was and ends the run as above.
void dbf_grow(std::int64_t pos, const void* buf, std::size_t n, const char* who);
// The same, but a failure returns false (the file put back, the error in
// *err) for callers that have more to undo first.
bool dbf_try_grow(std::int64_t pos, const void* buf, std::size_t n, int* err);
// Duplicates the handle and closes the duplicate, so that the system
// records the file as it now stands.
void dbf_commit(const char* who);
// Writes a record count into header bytes 4-7 ahead of the close, for
// readers that go by it: after an append the new record is counted; while
// an insert moves records, the last one lies past the old count; while a
// pack cuts the file, the old count reaches past the records kept.
void dbf_writecount(std::int32_t count, const char* who);

// Records fetched ahead for a walk in key order (batch.cpp). The index
// engine asks how many to name (dbf_batch_want; the number grows while a
// walk uses each batch up in order), then names them in the order the
// walk will load them (dbf_batch_fetch, for the current area); loading
// record n then takes it from the batch when it is the next one there
// (dbf_batch_take: null otherwise, and a record named out of order ends
// the batch). Any change of the file through an area drops its batch and
// those of the other areas on the file.
struct DbfBatchPlace {
  std::int32_t at, recno;
};
struct DbfBatch {
  std::int32_t cap;       // records the buffers hold
  std::int32_t n, at;     // records held; the next one to hand out
  std::int32_t next;      // size of the next batch
  std::int32_t* recnos;   // in the order named; below 0: not read
  DbfBatchPlace* order;   // positions sorted by piece of the file (scratch)
  char* bytes;            // n records of reclen, kDbfMove bytes before
  char* piece;            // the piece of the file being read
};
std::int32_t dbf_batch_want(WorkArea* a);
void dbf_batch_fetch(const std::int32_t* recnos, std::int32_t n);
[[gnu::cold]] char* dbf_batch_other(WorkArea* a, std::int32_t n);
// Asked for every record loaded while a batch is held.
inline char* dbf_batch_take(WorkArea* a, std::int32_t n) {
  DbfBatch* b = a->batch;
  if (!b || b->at >= b->n) return nullptr;
  if (b->recnos[b->at] != n) [[unlikely]] return dbf_batch_other(a, n);
  return b->bytes + static_cast<std::size_t>(b->at++) * a->header.reclen;
}
// Whether n is the next one.
inline bool dbf_batch_holds(const WorkArea* a, std::int32_t n) {
  const DbfBatch* b = a->batch;
  return b && b->at < b->n && (b->recnos[b->at] == n || b->recnos[b->at] == -n);
}
void dbf_batch_drop(WorkArea* a);
void dbf_batch_free(WorkArea* a);

// Dbfappend while Dbfbulk is on: the record goes into the area's buffer.
void dbf_bulkappend(WorkArea* a);
// The same for a record given as its bytes.
void dbf_bulkappendrec(WorkArea* a, const char* rec);
char* dbf_bulkslot(WorkArea* a);  // where the next record goes

// Every field value becomes length blanks.
void dbf_blankvalues(WorkArea* a);
// The record image of the field values: a blank, then each value up to its
// NUL, padded with blanks to the field length.
void dbf_image(const WorkArea* a, char* dst);
// Empties the read-ahead window.
void dbf_rareset(WorkArea* a);
// Record n inside the read-ahead window, or null when the window does not
// hold it.
inline char* dbf_inwindow(WorkArea* a, std::int32_t n) {
  if (n < 1 || n < a->rafirst) return nullptr;
  std::int64_t at = std::int64_t(n - a->rafirst) * a->header.reclen;
  if (at + a->header.reclen > a->rafill) return nullptr;
  return a->rabuf + at;
}
inline char* dbf_current(WorkArea* a) { return dbf_inwindow(a, a->recno); }

inline void dbf_loadrecord(WorkArea* a, char* rec) { dbf_loadvalues(a, rec, rec[0] == '*'); }

// Lays out the values of the fields and the moves that load them.
void dbf_makevalues(WorkArea* a);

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

// Closes the current area's indexes, the controlling one each time.
void dbf_closeindexes();

// While one lives, indexes closed get a zero stamp: records are about to
// move under them, and they must not pass for current before they are
// built again, whenever the run ends.
struct DbfUnstamped {
  unsigned char kept[7];
  DbfUnstamped() {
    std::memcpy(kept, Dbfstamp, sizeof kept);
    std::memset(Dbfstamp, 0, sizeof kept);
  }
  ~DbfUnstamped() { std::memcpy(Dbfstamp, kept, sizeof kept); }
  DbfUnstamped(const DbfUnstamped&) = delete;
  DbfUnstamped& operator=(const DbfUnstamped&) = delete;
};
