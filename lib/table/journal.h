#pragma once
// The journal of an insert or a pack: a small file beside the table (its
// name with ".jnl" for ".dbf") that says, before the first record moves,
// what the operation is and how far it has got, so that the next open of
// a run killed meanwhile finishes it. The moves are regular (an insert
// moves bytes up by one record from the top down, a pack closes up the
// kept records in order), so the journal holds the operation and its
// progress rather than records, and stays small whatever the table.
//
// The file is made at the first insert or pack of a table file and stays,
// idle, until the last area on that file closes. It is locked while an
// operation runs: an opener that cannot take the lock leaves it alone.
#include <cstdint>

#include "table/dbfint.h"

// 0 turns journaling off, for benchmarks that set its cost against the
// same work without it.
extern int Dbfjournal;

// The system cuts a write short only between pages of this size: a piece
// of a move written within one page lands whole or not at all.
constexpr std::int64_t kJnlPage = 4096;
constexpr int kJnlMaxPieces = 72;
constexpr std::uint16_t kJnlSame = 0xFFFF;

// One page-sized piece of the bytes a chunk writes: a place in it where
// the bytes written differ from those they replace, and the byte written
// there, so that reading that one byte tells whether the piece was
// written. kJnlSame when the piece replaces bytes equal to its own.
struct JnlPiece {
  std::uint16_t at;
  unsigned char byte;
  std::int32_t source;  // a pack: the record whose bytes begin the piece
};

// How far the operation has got.
//  'G'  nothing has moved yet (an insert has still to grow the file);
//  'M'  an insert moves the source bytes [lo, hi) up by one record, its
//       pieces from the top down; everything above hi has moved;
//  'A'  a pack closes up the records seen+1 .. seen+records into bytes
//       from lo on (hi bytes), writing first the part below the chunk's
//       own records: done again from the chunk's start if cut;
//  'B'  then the part over the chunk's own records, its pieces in order;
//  'F'  a pack has moved everything: kept records, the file is cut after.
struct JnlProgress {
  char stage;
  std::int64_t lo, hi;
  std::int32_t seen, kept, records;
  int npieces;
  JnlPiece pieces[kJnlMaxPieces];
};

// The journal of one table file (DbfFile::journal), and the operation it
// describes.
struct DbfJournal {
  int fd;            // -1 while no file is held
  Dstr path;         // the journal's name as the system has it
  Dstr name;         // and as messages show it
  const char* who;   // the routine named in messages
  char op;           // 'I' insert, 'P' pack
  bool noeof;        // the table lacked its end-of-file byte
  std::uint16_t hdrlen, reclen;
  unsigned char stamp[6];
  std::int32_t count;  // records before
  std::int32_t n;      // an insert: the new record's number
  std::int64_t size;   // the table file's size before
  Dstr table;          // the table file's name as the system has it (its last part)
  char* image;         // an insert: the new record, reclen bytes
  std::uint64_t sum;   // the checksum of the header, repeated by progress
  std::int64_t at;     // where the progress is kept
  JnlProgress p;       // as last written or read
};

// The journal's name beside the table file of an area: as the system has
// it (the table file's with ".jnl" for ".dbf", in the same letter case),
// and as messages show it.
void jnl_name(const WorkArea* a, Dstr* path, Dstr* shown);
// Ends the run: the table has an operation pending (journal name) that
// this run may not finish.
[[noreturn]] void jnl_refuse(const char* who, const char* name);

// Starts an operation of the current area: the journal is made or taken,
// locked, and written before anything of the table changes. A journal
// that cannot be written ends the run (who's message, the system's
// code) with the table untouched. Null while journaling is off.
DbfJournal* jnl_begin(char op, std::int32_t n, const char* image, const char* who);
// Records the progress (nothing when j is null); a failure ends the run.
void jnl_step(DbfJournal* j, const JnlProgress& p);
// The operation ended with the table whole: the journal is idle again.
void jnl_end(DbfJournal* j);
// The operation stopped before any record moved: the journal goes.
void jnl_drop(DbfJournal* j);
// The last area on a table file closes: its journal goes.
void jnl_release(DbfFile* f);

// What a journal file holds: the operation and its progress; false when
// it is idle (no operation) with *damaged telling a file that is neither.
bool jnl_read(int fd, DbfJournal* j, bool* damaged);
// Writes the progress page, or marks the journal idle; false on failure.
bool jnl_write_progress(DbfJournal* j, const JnlProgress& p);
bool jnl_write_idle(DbfJournal* j);
void jnl_free(DbfJournal* j);

// Dbfuse, before anything reads a record: a pending operation of a run
// that was killed is finished (true), refused for an area that may only
// be read (the run ends), or left with a report when its journal is not
// one to apply. A journal that another run holds is left alone.
bool jnl_open(WorkArea* a, int fd);

// The moves (moves.cpp). The checksum of bytes, also the journal's.
std::uint64_t jnl_sum(const void* p, std::size_t n, std::uint64_t seed = 0);
// An insert: the bytes [lo, hi) of the table move up by r, from the top
// down, in pieces within a page, each chunk recorded first.
void mv_shift_up(int fd, DbfJournal* j, std::int64_t lo, std::int64_t hi, int r, const char* who);
// Where an insert cut short in chunk p goes on: the new hi.
std::int64_t mv_shift_resume(int fd, const JnlProgress& p, int r, const char* who);

// A pack in progress: the records seen+1 .. total are still to be read,
// kept of them are in place.
struct DbfPack {
  int fd;
  const char* who;
  DbfJournal* j;
  std::int64_t hdrlen;
  int r;
  std::int32_t total, seen, kept;
  long chunk;            // records read at once
  char* in;              // the chunk as read
  char* out;             // its kept records closed up
  std::int32_t* source;  // the record each closed-up one comes from
  long records;          // records in the chunk read
};
void mv_pack_start(DbfPack* k, int fd, DbfJournal* j, std::int64_t hdrlen, int r, std::int32_t total,
                   const char* who);
// Reads the next chunk into in; false at the end.
bool mv_pack_read(DbfPack* k);
// Closes up the chunk read and writes what moves.
void mv_pack_write(DbfPack* k);
// Where a pack cut short in chunk p goes on: seen and kept.
void mv_pack_resume(DbfPack* k, const JnlProgress& p);
// Records the end, writes the count and the end-of-file byte and cuts the
// file after it; returns the new length.
std::int64_t mv_pack_end(DbfPack* k);
void mv_pack_free(DbfPack* k);

// Whether the progress of an insert that moves the bytes [lo, hi) up by
// r, or of a pack of count records, is one these moves write.
bool mv_shift_fits(const JnlProgress& p, std::int64_t lo, std::int64_t hi, int r);
bool mv_pack_fits(const JnlProgress& p, std::int64_t hdrlen, int r, std::int32_t count);

// Writes a record count into header bytes 4-7; a failure ends the run.
void mv_count(int fd, std::int32_t count, const char* who);
