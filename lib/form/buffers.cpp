// The edit buffers: loading them from the record, converting dates and
// times between their stored and shown forms, and the query test.
#include <cstring>

#include "form/formint.h"
#include "index/ntx.h"
#include "support/dates.h"
#include "support/decimal.h"
#include "support/edition.h"
#include "table/dbf.h"

namespace {

// Conversions work in a scratch buffer large enough for either form.
void convert(char type, const char* text, Dstr* out, int sep) {
  std::size_t n = std::strlen(text ? text : "");
  // The 16 spare bytes hold the terminator and the characters a shown form gains over the stored
  // one. A null text counts as empty.
  std::size_t size = n + 16;
  char* buf = STRNEW(int(size));
  std::memcpy(buf, text ? text : "", n + 1);
  if (sep) {
    // The stored form is as long as its type says; a longer field holds
    // trailing blanks.
    int want = stored_length(type);
    // A stored_length of 0 means no fixed length, so such a text goes on uncut.
    if (want && int(n) > want) buf[want] = 0;
  } else {
    int want = shown_length(type);
    if (want && int(n) > want) buf[want] = 0;
  }
  switch (type) {
    case 'D': ymd6fmt(buf, size, sep); break;
    case 'G': ymd8fmt(buf, size, sep); break;
    case 'T': hhmmfmt(buf, size, sep); break;
    default: break;
  }
  // The caller owns *out and frees it with STRFREE, as take and matches_query do.
  STRCPY(out, buf);
  STRFREE(&buf);
}

// Takes the record's value of field i.
void take(FormDef* f, int i) {
  char type = field_type(f, i);
  const char* v = table_value(f, i);
  if (type == 'D' || type == 'G' || type == 'T') {
    Dstr shown = nullptr;
    stored_to_shown(type, v, &shown);
    set_value(f, i, shown);
    STRFREE(&shown);
  } else {
    set_value(f, i, v);
  }
}

// Pending edits are left alone here. Without fs.clearnew the buffer keeps what it held, so a new
// record starts from the values entered before.
void keep_or_blank(FormDef* f, int i) {
  if (fs.modified || !fs.clearnew) return;
  STRSIM(&f->values[i], fieldlen(f, i), ' ');
}

}  // namespace

// The separator also picks the direction: convert takes a nonzero one as stored to shown, and 0 as
// shown to stored.
void stored_to_shown(char type, const char* stored, Dstr* out) { convert(type, stored, out, type == 'T' ? '.' : '/'); }
void shown_to_stored(char type, const char* shown, Dstr* out) { convert(type, shown, out, 0); }

int fieldlen(const FormDef* f, int i) { return i >= 1 && i <= ilen(f->lengths) ? f->lengths[i] : 0; }

// Keeps the rule that a buffer is exactly as long as its field: with length 5, "Tula" gets one
// blank and "Moscow" is cut to "Mosco". The copy is finished before the old buffer is freed, so
// text may point into that buffer.
void set_value(FormDef* f, int i, const char* text) {
  int n = fieldlen(f, i);
  Dstr v = nullptr;
  STRCPY(&v, text ? text : "");
  if (int(std::strlen(v)) > n) v[n] = 0;
  PADR(&v, n, ' ');
  STRFREE(&f->values[i]);
  f->values[i] = v ? v : STRNEW(0);
}

int has_table() { return fs.hastable && Curarea; }

// The table's field numbers of the form's fields, looked up once per work
// area rather than by name for every record.
int table_field(const FormDef* f, int i) {
  if (!Curarea || i < 1 || i > Formfields(f)) return 0;
  // The cached numbers hold for one work area and one field count; a change of either rebuilds the
  // list.
  if (fs.mappedarea != Curarea || ilen(fs.tablefields) != Formfields(f)) {
    I_AFREE(&fs.tablefields);
    I_ASIZE(&fs.tablefields, Formfields(f));
    for (int k = 1; k <= Formfields(f); k++) fs.tablefields[k] = std::int16_t(Fldnum(f->names[k]));
    fs.mappedarea = Curarea;
  }
  return fs.tablefields[i];
}

const char* table_value(const FormDef* f, int i) { return Getfld("", table_field(f, i)); }

int in_table(const FormDef* f, int i) {
  if (!flagset(f->bound, i) || !Curarea || !(fs.hastable || fs.single)) return 0;
  return table_field(f, i) > 0;
}

// Fills the buffers from one of four sources: the table, the query values, blanks, or what they
// already hold. Fields outside the table, and every field at the end of the table, get no record
// value unless they are carried.
void load_buffers(FormDef* f) {
  int n = Formfields(f);
  bool tableless = !has_table() && !fs.single;
  bool at_end = has_table() && !fs.single && Dbfeof() && fs.mode != FM_QUERY;
  bool records = Curarea && Dbfreccount() > 0;
  for (int i = 1; i <= n; i++) {
    bool bound = in_table(f, i);
    if (!bound || tableless || at_end) {
      if (flagset(f->carried, i) && !fs.painting && records && bound) take(f, i);
      else keep_or_blank(f, i);
    } else if (fs.mode == FM_QUERY) {
      // While lines are painted in query mode the fields are blank; the query values go in when
      // the entry line is loaded.
      if (fs.painting) STRSIM(&f->values[i], fieldlen(f, i), ' ');
      else set_value(f, i, f->query_values[i]);
    } else if ((!fs.modified && (fs.mode != FM_NEW || flagset(f->carried, i))) || (fs.painting && fs.lines > 1)) {
      // A multi-line form reads the table during painting even with edits pending, because the
      // painted lines show other records than the edited one.
      take(f, i);
    } else {
      keep_or_blank(f, i);
    }
  }
}

// Every filled query field must match; blank ones are skipped, so an empty query matches any
// record.
int matches_query(FormDef* f) {
  int n = Formfields(f);
  for (int i = 1; i <= n; i++) {
    if (!flagset(f->queryable, i) || !in_table(f, i)) continue;
    const char* q = f->query_values[i];
    if (ISZERO(q)) continue;
    const char* v = table_value(f, i);
    char type = edition() == Edition::flatout ? fldtype : field_type(f, i);
    if (type == 'N') {
      if (szsravn(v, q) != 0) return 0;
    } else if (edition() == Edition::flatin && (type == 'D' || type == 'G')) {
      // The query holds the date as shown and the table as stored, so the query value is converted
      // before the two are compared.
      Dstr packed = nullptr;
      shown_to_stored(type, q, &packed);
      bool same = szsravn(packed, v) == 0;
      STRFREE(&packed);
      if (!same) return 0;
    } else if (STRAT(v, q, 0) == 0) {
      return 0;
    }
  }
  return 1;
}

void goto_record(std::int32_t n) {
  if (Curarea && n > 0) Dbfgoto(n);
}

// In FM_FOUND mode this goes on past records that fail the query. It returns 0 at either end of
// the table, or when a skip leaves the record number unchanged, and then goes back to the record
// it started from.
int step_record(FormDef* f, int dir) {
  if (!Curarea) return 0;
  std::int32_t from = Dbfrecno();
  for (;;) {
    Ntxskip(dir);
    if (dir > 0 ? Dbfeof() : Dbfbof()) break;
    if (Dbfrecno() == from) break;
    if (fs.mode != FM_FOUND || matches_query(f)) return 1;
  }
  if (from > 0) Dbfgoto(from);
  return 0;
}
