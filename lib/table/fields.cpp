// Field values by name or number.
#include <cstring>

#include "support/dstr.h"
#include "support/errors.h"
#include "support/memory.h"
#include "table/dbf.h"
#include "table/dbfint.h"

namespace {

char no_text[1];

// Index from 0 of the first field of that name, or -1.
int find(const WorkArea* a, const char* name) {
  for (int i = 0; i < a->nfields; i++)
    if (STRICMPB(a->fields[i].name, name) == 0) return i;
  return -1;
}

void set_attributes(const FieldDesc& f) { Fldattrs = f.attrs; }

[[noreturn]] void no_name(const char* prefix, const char* name, int count) {
  Dstr msg = nullptr;
  STRCPYV(&msg, prefix, name, nullptr);
  Err_stop(msg, count);
}

}  // namespace

char* Getfld_other(const char* name, int number) {
  WorkArea* a = Curarea;
  if (!a) return no_text;
  int i;
  if (!name || !*name) {
    if (number == 0) number = 1;
    if (number < 1 || number > a->nfields) Err_stop("Getfld - Нет поля с указанным номером..", number);
    i = number - 1;
  } else {
    i = find(a, name);
    if (i < 0) no_name("Getfld - Нет поля с указанным именем : ", name, a->nfields);
  }
  set_attributes(a->fields[i]);
  return a->fields[i].value;
}

// The moves of a value lie in whole 16-byte blocks that end where the
// value does, so that no move straddles two cache lines; its NUL opens the
// block that keeps it from the moves of the next value.
void dbf_makevalues(WorkArea* a) {
  std::size_t bytes = kDbfMove;  // room to align the first value
  int nchunks = 0;
  for (int i = 0; i < a->nfields; i++) {
    int moves = (a->fields[i].length + kDbfMove - 1) / kDbfMove;
    bytes += static_cast<std::size_t>(moves + 1) * kDbfMove;
    nchunks += moves;
  }
  a->values = static_cast<char*>(mem_alloc(bytes, "Dbfuse-Field:"));
  std::memset(a->values, 0, bytes);
  a->chunks = static_cast<DbfChunk*>(mem_alloc(sizeof(DbfChunk) * (nchunks ? nchunks : 1), "Dbfuse-Field:"));
  std::size_t skew = reinterpret_cast<std::uintptr_t>(a->values) % kDbfMove;
  char* at = a->values + (skew ? kDbfMove - skew : 0);
  int c = 0;
  for (int i = 0; i < a->nfields; i++) {
    FieldDesc& f = a->fields[i];
    int moves = (f.length + kDbfMove - 1) / kDbfMove;
    char* end = at + moves * kDbfMove;
    f.value = end - f.length;
    for (int k = 1; k <= moves; k++) a->chunks[c++] = DbfChunk{f.offset + f.length - k * kDbfMove, end - k * kDbfMove};
    at = end + kDbfMove;
  }
  a->nchunks = c;
}

int Fldnum(const char* name) {
  WorkArea* a = Curarea;
  if (!a || !name) return 0;
  int i = find(a, name);
  if (i < 0) return 0;
  set_attributes(a->fields[i]);
  return i + 1;
}

int Fldcount() { return Curarea ? Curarea->nfields : 0; }

int Fldoffset(int number) {
  WorkArea* a = Curarea;
  if (!a || number < 1 || number > a->nfields) return 0;
  return a->fields[number - 1].offset;
}

const char* dbf_valueimage(WorkArea* a) {
  const std::size_t reclen = a->header.reclen;
  if (!a->image) a->image = static_cast<char*>(mem_alloc(reclen, "Dbfrecord:"));
  std::memset(a->image, ' ', reclen);
  a->image[0] = a->deleted ? '*' : ' ';
  for (int i = 0; i < a->nfields; i++) {
    const FieldDesc& f = a->fields[i];
    std::memcpy(a->image + f.offset, f.value, f.length);
  }
  return a->image;
}

int Putfld(const char* name, int number, const char* text) {
  WorkArea* a = Curarea;
  if (!a) return -1;
  int i;
  if (!name || !*name) {
    if (number < 1 || number > a->nfields) Err_stop("Putfld - Нет поля с указанным номером...", number - 1);
    i = number - 1;
  } else {
    i = find(a, name);
    if (i < 0) no_name("Putfld - Нет поля с указанным именем ", name, a->nfields);
  }
  FieldDesc& f = a->fields[i];
  if (!text) text = "";
  std::size_t n = strnlen(text, f.length);
  std::memmove(f.value, text, n);  // the text may be the value itself
  f.value[n] = '\0';
  a->recptr = nullptr;  // the values are no longer the record read
  return 0;
}

void Dbfblank() {
  if (Curarea) dbf_blankvalues(Curarea);
}
