#pragma once
// The table engine: DBF files kept open in work areas. Every operation acts
// on the current work area; opening a table makes its area current and
// Dbfselect switches by name. Field values are text and are never
// converted.
#include <cstdint>
#include <cstring>

#include "support/arrays.h"
#include "support/dstr.h"

struct Ntobl;  // an open index (index/ntx.h)

// The 32-byte file header. Numbers are little-endian in the file.
struct DbfHeader {
  std::uint8_t version;
  std::uint8_t year, month, day;  // last update, year as its last two digits
  std::int32_t nrec;              // in an area's copy: the tally (Dbfcount)
  std::uint16_t hdrlen;           // header length in bytes
  std::uint16_t reclen;           // record length, deletion flag included
  std::uint8_t minute, second, second2;
  std::uint8_t rest[17];
};
void dbfhdr_decode(const unsigned char raw[32], DbfHeader* h);
void dbfhdr_encode(const DbfHeader* h, unsigned char raw[32]);

// The attributes of a field as a lookup leaves them (fldtype, fldlen,
// flddec below), in one 8-byte record that one move stores.
struct FldAttrs {
  std::uint16_t length;
  std::int16_t decimals;
  char type;
  char spare[3];
};

// One field of an open table.
struct FieldDesc {
  char name[12];          // the 11 stored bytes and a NUL of our own
  char type;              // type letter as stored
  std::uint16_t offset;   // first byte in the record; the first field is at 1
  std::uint16_t length;
  std::uint8_t decimals;
  char caption[15];       // descriptor bytes 18-31 as read, and a NUL
  Dstr value;             // length + 1 bytes: the current text, NUL-terminated;
                          // inside the area's block of values, not freed alone
  FldAttrs attrs;         // type, length and decimals as a lookup leaves them
};

struct DbfCond;  // a parsed filter condition (filter.cpp)
struct DbfFile;  // the state of a table file shared by its areas (dbfint.h)
struct DbfChunk;  // one move that loads a record into the values (below)
struct DbfBatch;  // records fetched ahead for a walk in key order (dbfint.h)

// One open table.
struct WorkArea {
  DbfHeader header;       // as read; nrec holds the tally
  Dstr name;              // the table name up to the "." of its last component
  int nfields;
  std::uint8_t deleted;   // the loaded record carries the "*" mark
  std::int32_t recno;     // current record, 0 before the first positioning
  std::int32_t rafirst;   // first record held in the read-ahead buffer
  std::uint16_t racap;    // records read at once
  std::int32_t rafill;    // bytes the last block read returned
  char* rabuf;            // reclen * capacity + 3 bytes, with spare ones before
  char* recptr;           // the record the values were loaded from, as it
                          // lies in rabuf (or a key-order batch); null when
                          // the values are not, or no longer, those bytes
  FieldDesc* fields;      // nfields entries
  std::uint8_t modified;  // the file was changed: closing rewrites the header
  Dstr scope_switch;      // the scope is on while this is set
  Dstr scope_low;
  Dstr scope_high;
  Marr filter;            // the filter text split into groups at "|"

  // Kept by this engine on top of the above.
  DbfCond* conds;         // the filter's conditions, parsed once
  int nconds;
  int ngroups;            // the filter's groups
  Dstr filename;          // the file name as opened (name + ".dbf")
  bool readonly;          // opened for reading only: every write fails
  DbfFile* file;          // shared with every other area open on the same file
  int openerr;            // the error of the read/write open, for that failure
  std::int32_t rabytes;   // size of rabuf less its 3 spare bytes
  std::int32_t raplain;   // records from rafirst on that a step may load as
                          // they lie: read, within the count, and neither a
                          // filter nor an index to ask; 0 when not known
  std::int64_t countlen;  // the file length the record count below is for
  std::int32_t count;
  char* values;           // the block that holds every field value
  DbfChunk* chunks;       // the moves that load a record into the values
  int nchunks;
  char* bulk;             // appends not yet written (Dbfbulk), or null
  std::size_t bulkfill;   // bytes in bulk
  std::int64_t bulkpos;   // file position of bulk[0]
  char* image;            // reclen bytes: the record Dbfrecord builds from
                          // the values when recptr is null
  DbfBatch* batch;        // or null
};

// The chain of work areas. T_obl is the static first slot; further slots
// are allocated as tables are opened while others are open.
struct AreaSlot {
  WorkArea* area;
  int handle;
  std::uint8_t eof, bof;  // saved copies while another slot is current
  std::int64_t filelen;   // saved copy
  AreaSlot* next;
  Ntobl* first;           // the area's index chain
  Ntobl* ctrl;            // the controlling index, or none
};
extern AreaSlot T_obl;

// The state of the current area, mirrored in process-wide variables.
// Curslot is null when no table is open. Curlen is the file length as the
// engine counts it: a file that lacks the end-of-file byte counts as if it
// had it, so records are always (Curlen - hdrlen - 1) / reclen. Areas open
// on the same file share its length: it is kept in their DbfFile, which
// every change of the length updates along with Curlen.
extern AreaSlot* Curslot;
extern WorkArea* Curarea;
extern int Curhandle;
extern std::uint8_t Eofflag, Bofflag;
extern std::int64_t Curlen;


// The update stamp of the table last opened or closed: header bytes 1, 2,
// 3, 12, 13, 14 and a 0 byte. Index files keep a copy of it.
extern unsigned char Dbfstamp[7];

// A file name up to the first "." of its last path component ("\" and "/"
// both separate components): ../data/x.dbf gives ../data/x. Dots that
// begin the component belong to the name: .x.dbf gives .x. Every name the
// system derives (".dbf", ".ntx", ".txt") starts from this.
void dbf_basename(const char* name, Dstr* out);

// Opening and closing. Dbfuse returns the area name; the index list and
// the key-expression list are "*"-separated (either may be null).
const char* Dbfuse(const char* table, const char* ntxlist, const char* keylist, int readahead);
// The same for a run that only reads the table: it is opened for reading
// whatever the user may do, every write fails as for a file the user may
// only read, and an operation left pending by a killed run is not
// finished but refused.
const char* Dbfuse_readonly(const char* table, const char* ntxlist, const char* keylist, int readahead);
int Dbf_close(const char* name);  // 0, or -1 when no area has that name
AreaSlot* Dbfselect(const char* name);
const char* Dbfname();
int Ntxselect(const char* name);  // 0 when the area has that index, else 1

// Reading and positioning.
void Dbfread();
int Dbfsetrec(std::int32_t n);
int Dbfgoto(std::int32_t n);
inline int Dbfeof() { return Eofflag; }
inline int Dbfbof() { return Bofflag; }
std::int32_t Dbfreccount();
std::int32_t Dbfcount();
std::int32_t Dbfrecno();
// The current table's record length (its deletion flag included), 0 when
// none is open.
inline int Dbfreclen() { return Curarea ? Curarea->header.reclen : 0; }

// A record is loaded by 16-byte moves, each ending at or before the end
// of its field, so that the NUL after each value is never written over.
// The first move of a field may start up to 15 bytes before it: the
// values lie in one block with room between them (dbf_makevalues), and
// the read-ahead buffer has that much room before its start.
constexpr int kDbfMove = 16;
struct DbfChunk {
  std::int32_t from;  // offset in the record; may be below 0
  char* to;
};

inline void dbf_move(const DbfChunk& c, const char* rec) { std::memcpy(c.to, rec + c.from, kDbfMove); }

// Loads the values from the record at rec (inside the window), which the
// caller has found live or not. The moves of most tables run straight,
// without a loop's count and test for each.
inline void dbf_loadvalues(WorkArea* a, char* rec, bool deleted) {
  a->recptr = rec;
  a->deleted = deleted;
  const DbfChunk* c = a->chunks;
  switch (a->nchunks) {
    default:
      for (int k = 0; k < a->nchunks; k++) dbf_move(c[k], rec);
      break;
    case 8: dbf_move(c[7], rec); [[fallthrough]];
    case 7: dbf_move(c[6], rec); [[fallthrough]];
    case 6: dbf_move(c[5], rec); [[fallthrough]];
    case 5: dbf_move(c[4], rec); [[fallthrough]];
    case 4: dbf_move(c[3], rec); [[fallthrough]];
    case 3: dbf_move(c[2], rec); [[fallthrough]];
    case 2: dbf_move(c[1], rec); [[fallthrough]];
    case 1: dbf_move(c[0], rec); [[fallthrough]];
    case 0: break;
  }
}

// The loaded record as it lies in the file, without the copy the values
// are: the deletion flag, then each field at its offset (Fldoffset) for
// its length. Valid until the area moves, changes or closes. When the
// values are not such bytes (the blank record of an empty table, values
// stored since, a read that failed) it is the image of the values, made
// for the call. Null when no table is open.
[[gnu::cold]] const char* dbf_valueimage(WorkArea* a);
inline const char* Dbfrecord() {
  WorkArea* a = Curarea;
  if (a && a->recptr) [[likely]] return a->recptr;
  return a ? dbf_valueimage(a) : nullptr;
}

// Record order: what Ntxtop, Ntxbottom and Ntxskip do while the area has
// no controlling index with a file. Dbfordered tells which applies.
std::int32_t Dbftop();
std::int32_t Dbfbottom();
int Dbfordered();

// The step of a walk: to the next record when it is one of the window's
// plain ones (WorkArea::raplain) and live, made without a call. False
// when that does not apply and nothing was done. An area that holds plain
// records has no index, so a caller need not ask first which order holds.
inline bool dbf_plainstep(int direction) {
  WorkArea* a = Curarea;
  if (!a || (direction != 1 && direction != -1) || (direction > 0 ? Eofflag : Bofflag)) return false;
  std::int32_t n = a->recno + direction;
  std::uint32_t i = static_cast<std::uint32_t>(n - a->rafirst);  // bounds it on both sides
  if (i >= static_cast<std::uint32_t>(a->raplain)) return false;
  char* rec = a->rabuf + std::size_t(i) * a->header.reclen;
  if (rec[0] == '*') return false;
  Eofflag = Bofflag = 0;
  a->recno = n;
  dbf_loadvalues(a, rec, false);
  return true;
}
// Every other step.
void dbf_skip(int direction);
inline void Dbfskip(int direction) {
  if (!dbf_plainstep(direction)) [[unlikely]] dbf_skip(direction);
}

// Attributes of the field found by the last Getfld or Fldnum. The length
// is unsigned: character fields may be up to 65534 long. They are the
// parts of one record, which a lookup stores at once.
extern FldAttrs Fldattrs;
inline constexpr char& fldtype = Fldattrs.type;
inline constexpr std::uint16_t& fldlen = Fldattrs.length;
inline constexpr std::int16_t& flddec = Fldattrs.decimals;

// Fields. Getfld by a number within the fields is asked for every field
// of every record, so that case needs no call; the rest is Getfld_other.
[[gnu::cold]] char* Getfld_other(const char* name, int number);
inline char* Getfld(const char* name, int number) {
  WorkArea* a = Curarea;
  if (a && (!name || !*name) && number >= 1 && number <= a->nfields) [[likely]] {
    const FieldDesc& f = a->fields[number - 1];
    char* value = f.value;  // read before the store, which may alias it
    Fldattrs = f.attrs;
    return value;
  }
  return Getfld_other(name, number);
}
int Fldnum(const char* name);
// Where field number (from 1) starts in Dbfrecord's bytes; 0 when the
// current table has no such field.
int Fldoffset(int number);
// The current table's field count, 0 when none is open. Getfld and Putfld
// end the run on a number beyond the fields: a caller that takes field
// numbers from a description checks them against this first.
int Fldcount();
int Putfld(const char* name, int number, const char* text);

// Creating and changing tables. Dbf_creat makes the new table under a
// temporary name and renames it over table's file, so that an existing
// table gives way only to a whole new one.
int Dbf_creat(const char* table, const char* description);
// A new table under an unpredictable name beside table's file, for a
// caller that fills it before it takes its name: *temp gets the name to
// open it by (ending in ".dbf"); the caller renames it (platform/replace.h)
// or removes it. It counts as a temporary file of the run until then.
int Dbf_creat_beside(const char* table, const char* description, Dstr* temp);
struct DbStruct {
  Marr names, types, lengths, decimals, captions;
};
int Dbstruct(DbStruct** out);
void Dbstruct_free(DbStruct** s);
void Dbfblank();
void Dbfappend();
// Appends a record given as its bytes (reclen of them, laid out as
// Dbfrecord's), which then are the values (while Dbfbulk is on the values
// are left as they are); the first byte, the deletion flag, is written as
// a blank: an append adds a live record.
void Dbfappendrec(const char* rec);
// Room for the next record to append (reclen bytes, as Dbfappendrec takes
// them): the place in the buffer of appends while Dbfbulk is on, so that a
// record made there is appended without a copy. Its bytes are as they
// were; it stays valid until the next append or the close.
char* Dbfnewrec();
// Appends of the current area collect in memory and reach the file in large
// writes (on: 1), until Dbfbulk(0) or Dbf_close writes the rest. For a table
// no one else reads meanwhile (a new table before it takes its name):
// only Dbfblank, Putfld, Dbfappend, Dbfreccount and Dbf_close may be used
// on the area while it is on; the area must have no index.
void Dbfbulk(int on);
void Dbfwrite();
void Dbfinsert(std::int32_t n);
void Dbfdel();
void Dbfpack();

// Filters and scopes.
int Dbffilter(const char* text);
int Dbfvisible();
// Checks a filter text against the current table: 0 when every condition
// has an operator and names RECNO or a field; otherwise 1 (a condition
// without an operator) or 2 (a name that is neither), with the condition,
// or its name, in *what. A filter for the application's routine ("*")
// passes.
int Dbffiltercheck(const char* text, Dstr* what);
int Dbfscope(const char* text);
int Dbfscopekey(const char* low, const char* high);
int Dbfinscope(const char* key);
// The application's filter routine for filters that begin with "*"; the
// library's own accepts every record.
extern int (*Dbfuserfilter)(const char* text);
int Dbfacceptall(const char* text);
