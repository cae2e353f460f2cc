// Loading a form description file into a FormDef.
#include <cstring>
#include <initializer_list>

#include "form/formint.h"
#include "platform/files.h"
#include "screen/dialogs.h"
#include "screen/keyboard.h"
#include "support/memory.h"

namespace {

// A text item trimmed of blanks at both ends.
void set_texts(Marr* a, const char* value, bool trim) {
  STRSPLIT(value, a, ',');
  if (trim)
    for (int i = 1; i <= mlen(*a); i++) ALLTRIM((*a)[i]);
}

// The items go through a temporary list, and the old array is freed before the new one is sized,
// so a repeated line replaces the earlier numbers. Values are narrowed to 16 bits.
void set_numbers(Iarr* a, const char* value) {
  Marr items = nullptr;
  int n = STRSPLIT(value, &items, ',');
  I_AFREE(a);
  I_ASIZE(a, n);
  for (int i = 1; i <= n; i++) (*a)[i] = std::int16_t(STRTOI(items[i]));
  M_AFREE(&items);
}

// A flag string: every "0" becomes a zero byte.
void set_flags(FlagStr* s, const char* value) {
  mem_free(s->f);
  int n = int(std::strlen(value));
  // The text already carries the leading placeholder, so byte k belongs to field k. "0101" gives n
  // = 4: the placeholder is clear, fields 1 and 3 are set and field 2 is not.
  s->f = static_cast<char*>(mem_alloc(std::size_t(n) + 1, "cr_onef"));
  for (int i = 0; i < n; i++) s->f[i] = value[i] == '0' ? 0 : value[i];
  s->f[n] = 0;
  s->n = n;
}

// Sized for the placeholder, n fields and a closing zero. With n = 3 it allocates five bytes,
// fills bytes 0 to 3 and holds n = 4, so flagset accepts field 3 and reads field 4 as not set.
void set_flags_all(FlagStr* s, int n, char c) {
  mem_free(s->f);
  s->f = static_cast<char*>(mem_alloc(std::size_t(n) + 2, "cr_onef"));
  std::memset(s->f, c == '0' ? 0 : c, std::size_t(n) + 1);
  s->f[n + 1] = 0;
  s->n = n + 1;
}

// Buffers of n blanks, one per field (the first FD: line).
void blank_buffers(Marr* a, const Iarr lengths) {
  int n = ilen(lengths);
  M_AFREE(a);
  M_ASIZE(a, n);
  for (int i = 1; i <= n; i++) STRSIM(&(*a)[i], lengths[i] > 0 ? lengths[i] : 0, ' ');
}

void field_line(FormDef* f, char key, const char* v, bool* fd_seen) {
  switch (key) {
    case 'N': set_texts(&f->names, v, true); break;
    case 'T': set_texts(&f->types, v, true); break;
    case 'L': set_numbers(&f->widths, v); break;
    case 'D':
      set_numbers(&f->lengths, v);
      // Only the first lengths line creates the buffers. A later one changes just the lengths, and
      // form_complete then pads or cuts the buffers to the final values.
      if (!*fd_seen) {
        blank_buffers(&f->values, f->lengths);
        blank_buffers(&f->query_values, f->lengths);
        *fd_seen = true;
      }
      break;
    case 'P': set_numbers(&f->decimals, v); break;
    case 'S': set_numbers(&f->rows, v); break;
    case '2': set_numbers(&f->last_rows, v); break;
    case 'C': set_numbers(&f->columns, v); break;
    case 'H': set_texts(&f->headings, v, false); break;
    case 'F': set_texts(&f->enter_triggers, v, true); break;
    case 'O': set_texts(&f->leave_triggers, v, true); break;
    case '0': set_flags(&f->required, v); break;
    case 'B': set_flags(&f->bound, v); break;
    case 'E': set_flags(&f->enterable, v); break;
    case 'W': set_flags(&f->shown, v); break;
    case 'A': set_flags(&f->queryable, v); break;
    case 'K': set_flags(&f->carried, v); break;
    case 'M': set_flags(&f->fixed, v); break;
    case 'G': set_flags(&f->frozen, v); break;
    case 'J': set_flags(&f->locked, v); break;
    default: break;
  }
}

// BMB;lines;step;row;first;last: empty items read as 0, missing ones keep
// their defaults.
void block_line(const char* v) {
  Marr items = nullptr;
  int n = STRSPLIT(v, &items, ';');
  int* slot[5] = {&fs.lines, &fs.rowstep, &fs.autorow, &fs.autofirst, &fs.autolast};
  // Fewer than five items leave the rest as form_load preset them: "5;2" sets lines to 5 and
  // rowstep to 2, while the row, first and last stay 0. Items after the fifth are ignored.
  for (int i = 1; i <= n && i <= 5; i++) *slot[i - 1] = STRTOI(items[i]);
  M_AFREE(&items);
  if (fs.lines < 1) fs.lines = 1;
  if (fs.lines > 25) fs.lines = 25;
}

// The second letter picks the pair and the third picks the member: R takes the first of the two,
// any other letter the second. The caller guarantees four characters, so line + 4 stays inside the
// string.
void form_line(FormDef* f, const char* line) {
  const char* v = line + 4;
  char k2 = line[1], k3 = line[2];
  if (k2 == 'M' && k3 == 'B') return block_line(v);
  Marr* bind = nullptr;
  Dstr* script = nullptr;
  if (k2 == 'R') script = k3 == 'R' ? &f->record_trigger : &f->after_record_trigger;
  else if (k2 == 'B') script = k3 == 'R' ? &f->start_trigger : &f->unused_bb;
  else if (k2 == 'K') bind = k3 == 'R' ? &f->key_triggers : &f->early_key_triggers;
  else if (k2 == 'F') script = k3 == 'R' ? &f->unused_bfr : &f->end_trigger;
  if (script) STRCPY(script, v);
  // Key triggers are a list with one binding per item, while the other scripts are kept whole,
  // with any ";" still in them.
  if (bind) STRSPLIT(v, bind, ';');
}

void text_line(Marr* tonce, Marr* tperline, const char* line) {
  Dstr v = nullptr;
  STRCPY(&v, line + 3);
  std::size_t n = std::strlen(v);
  // form_load has already stripped the trailing blanks, so a closing "@" is how a text keeps them:
  // "abc  @" is stored as "abc" followed by two blanks.
  if (n && v[n - 1] == '@') v[n - 1] = 0;
  M_AADD(line[1] == 'F' ? tonce : tperline, v);
  STRFREE(&v);
}

// Defaults for the lines the file lacks.
void supply_defaults(FormDef* f) {
  int n = Formfields(f);
  if (!f->last_rows && f->rows) {
    I_ASIZE(&f->last_rows, ilen(f->rows));
    for (int i = 1; i <= ilen(f->rows); i++) f->last_rows[i] = f->rows[i];
  }
  if (!f->columns) {
    I_ASIZE(&f->columns, n);
    // A negative first column is what marks the automatic layout, so a description without columns
    // gets that layout.
    for (int i = 1; i <= n; i++) f->columns[i] = -1;
  }
  if (!f->rows) {
    I_ASIZE(&f->rows, n);
    I_ASIZE(&f->last_rows, n);
    for (int i = 1; i <= n; i++) f->rows[i] = f->last_rows[i] = 1;
  }
  // A null pointer means that the line was absent. A line that is present but short is not filled
  // up here; its missing fields read as not set, even for flags whose default is 1.
  for (FlagStr* s : {&f->bound, &f->enterable, &f->shown, &f->queryable})
    if (!s->f) set_flags_all(s, n, '1');
  for (FlagStr* s : {&f->required, &f->carried, &f->fixed, &f->frozen, &f->locked})
    if (!s->f) set_flags_all(s, n, '0');
}

}  // namespace

int shown_length(char type) {
  switch (type) {
    case 'D': return 8;
    case 'G': return 10;
    case 'T': return 5;
    default: return 0;
  }
}

int stored_length(char type) {
  switch (type) {
    case 'D': return 6;
    case 'G': return 8;
    case 'T': return 4;
    default: return 0;
  }
}

// Falls back to 'C' for a null form, a number out of range or an empty type, so callers need no
// check of their own. Only the first letter counts, in upper case.
char field_type(const FormDef* f, int i) {
  if (!f || i < 1 || i > mlen(f->types) || !f->types[i][0]) return 'C';
  return char(UPCHAR(f->types[i][0]));
}

int Formfields(const FormDef* f) { return f ? mlen(f->names) : 0; }

// Arrays only grow here; a list longer than the field count keeps its extra items. After this
// call, loops from 1 to Formfields may index the number arrays, the text lists and the buffers
// without checking their lengths.
void form_complete(FormDef* f) {
  int n = Formfields(f);
  auto ints = [n](Iarr* a, bool from_widths, const Iarr widths) {
    int had = ilen(*a);
    if (had >= n) return;
    Iarr fresh = nullptr;
    I_ASIZE(&fresh, n);
    for (int i = 1; i <= n; i++) fresh[i] = i <= had ? (*a)[i] : from_widths && i <= ilen(widths) ? widths[i] : 0;
    I_AFREE(a);
    *a = fresh;
  };
  ints(&f->widths, false, nullptr);
  // Widths must be completed first, since missing lengths are taken from them. With widths 10,5,8
  // and lengths 12, the lengths become 12,5,8.
  ints(&f->lengths, true, f->widths);
  ints(&f->decimals, false, nullptr);
  ints(&f->rows, false, nullptr);
  ints(&f->last_rows, false, nullptr);
  ints(&f->columns, false, nullptr);
  for (int i = 1; i <= n; i++) {
    if (f->lengths[i] < 0) f->lengths[i] = 0;
    if (f->widths[i] < 0) f->widths[i] = 0;
    // A field ends no higher than it starts: a last row that was missing, and so filled with 0, is
    // raised to the field's own row.
    if (f->last_rows[i] < f->rows[i]) f->last_rows[i] = f->rows[i];
  }
  // The lists must reach n items before the padding loop below, which addresses every field's
  // buffer.
  for (Marr* a : {&f->types, &f->headings, &f->enter_triggers, &f->leave_triggers, &f->values, &f->query_values})
    while (mlen(*a) < n) M_AADD(a, "");
  for (int i = 1; i <= n; i++) {
    PADR(&f->values[i], f->lengths[i], ' ');
    PADR(&f->query_values[i], f->lengths[i], ' ');
  }
}

void form_name(Dstr* out, const char* dir, const char* name, const char* ext) {
  Dstr base = nullptr;
  STRCPY(&base, name ? name : "");
  if (ext) {
    // The extension of the last path component only: a dotted directory
    // never cuts the name.
    char* last = base;
    for (char* p = base; p && *p; p++)
      if (*p == '\\' || *p == '/') last = p + 1;
    // The cut is at the first dot of the last component, so "a.b\main.v1.txt" with ".opf" becomes
    // "a.b\main.opf".
    if (char* dot = last ? std::strchr(last, '.') : nullptr) *dot = 0;
  }
  // No separator is put between dir and the name, so a directory that is not empty must bring its
  // own.
  STRCPYV(out, dir ? dir : "", base ? base : "", ext ? ext : "", nullptr);
  STRFREE(&base);
}

int form_load(const char* name, FormDef** fp, Marr* tonce, Marr* tperline) {
  Dstr file = nullptr;
  form_name(&file, nullptr, name, ".opf");
  if (!file_exists(file)) {
    Dstr msg = nullptr;
    STRCPYV(&msg, "Отсутствует файл описания формы ", name ? name : "", nullptr);
    SavedBlock b = msgbox(msg, "Б/С+,Ж/С+", 0, -1, -1);
    anykey();
    rests(b);
    STRFREEV(&msg, &file, nullptr);
    return -1;
  }
  fs.lines = 1, fs.rowstep = 1, fs.autorow = fs.autofirst = fs.autolast = 0;
  TextFile* in = text_open(file, "r");
  if (!in) {
    Dstr msg = nullptr;
    STRCPYV(&msg, "Ошибка открытия файла описания формы ", file, nullptr);
    form_status(msg, 0);
    STRFREEV(&msg, &file, nullptr);
    return -1;
  }
  Formfree(fp);  // a description is loaded into an empty FormDef
  *fp = static_cast<FormDef*>(mem_alloc(sizeof(FormDef), "cr_onef"));
  FormDef* f = *fp;
  std::memset(f, 0, sizeof *f);
  M_AFREE(tonce);
  M_AFREE(tperline);

  int size = 512;
  char first[10];
  if (text_gets(first, sizeof first, in) && first[0] == '@') {
    int want = STRTOI(first + 1);
    if (want > size) size = want;
    // The rest of a long first line is not a line of its own.
    while (!std::strchr(first, '\n') && text_gets(first, sizeof first, in)) {
    }
  } else {
    text_seek(in, 0, 0);
  }
  char* line = static_cast<char*>(mem_alloc(std::size_t(size) + 1, "cr_onef"));
  bool fd_seen = false;
  while (text_gets(line, size, in)) {
    if (line[0] == ';') continue;
    std::size_t n = std::strlen(line);
    while (n && (line[n - 1] == ' ' || line[n - 1] == '\r' || line[n - 1] == '\n')) line[--n] = 0;
    if (line[0] == 'F' && n >= 3) field_line(f, line[1], line + 3, &fd_seen);
    else if (line[0] == 'B' && n >= 4) form_line(f, line);
    else if (line[0] == 'T' && n >= 3) text_line(tonce, tperline, line);
  }
  bool failed = text_failed(in);
  text_close(in);
  mem_free(line);
  if (failed) {
    Dstr msg = nullptr;
    STRCPYV(&msg, "Ошибка чтения файла описания формы ", file, nullptr);
    form_status(msg, 0);
    STRFREEV(&msg, &file, nullptr);
    return -1;
  }
  STRFREE(&file);
  if (fs.noread) return 0;
  supply_defaults(f);
  form_complete(f);
  // A converted field's buffer must hold its shown form.
  for (int i = 1; i <= Formfields(f); i++) {
    int need = shown_length(field_type(f, i));
    if (need && f->lengths[i] < need) {
      Dstr msg = nullptr;
      STRCPYV(&msg, "Длина поля ", f->names[i], " меньше длины его вида на экране", nullptr);
      form_status(msg, 0);
      STRFREE(&msg);
      inkey(0);
      return -2;
    }
  }
  return 0;
}

void Formfree(FormDef** fp) {
  if (!fp || !*fp) return;
  FormDef* f = *fp;
  for (Iarr* a : {&f->widths, &f->lengths, &f->decimals, &f->rows, &f->columns, &f->last_rows, &f->spare_ints})
    I_AFREE(a);
  for (Marr* a : {&f->values, &f->names, &f->types, &f->query_values, &f->headings, &f->enter_triggers,
                  &f->leave_triggers, &f->key_triggers, &f->early_key_triggers})
    M_AFREE(a);
  for (Marr& a : f->spare_lists) M_AFREE(&a);
  for (Dstr* s : {&f->record_trigger, &f->after_record_trigger, &f->start_trigger, &f->unused_bb, &f->unused_bfr,
                  &f->end_trigger})
    STRFREE(s);
  for (Dstr& s : f->spare_texts) STRFREE(&s);
  for (FlagStr* s : {&f->required, &f->bound, &f->enterable, &f->shown, &f->queryable, &f->carried, &f->fixed,
                     &f->frozen, &f->locked})
    mem_free(s->f);
  mem_free(f);
  *fp = nullptr;
}
