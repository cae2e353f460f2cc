// The reference-book functions of form scripts: sprav and spravn open a
// list over another table and copy the chosen record into form fields.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "form/formint.h"
#include "form/listint.h"
#include "index/ntx.h"
#include "screen/editstate.h"
#include "screen/keyboard.h"
#include "screen/status.h"
#include "support/dstr.h"
#include "support/edition.h"
#include "table/dbf.h"

namespace {

// Argument k (the list's item k + 1), null when omitted.
const char* arg(Marr args, int k) { return k + 1 <= M_ALEN(args) ? (args[k + 1] ? args[k + 1] : "") : nullptr; }
int nargs(Marr args) { return std::max(M_ALEN(args) - 1, 0); }

void message3(const char* a, const char* b, const char* c) {
  Dstr t = nullptr;
  STRCPYV(&t, a, b, c, nullptr);
  form_status(t);
  STRFREE(&t);
}

// F3, or the enter trigger of an empty field of a new record.
bool acts(FormDef* f) {
  return keyis("CS") || (fs.entering == 1 && Formmode == FM_NEW && ISZERO(fldvalue(f, fs.curfield)));
}

// FORMFIELD=TABLEFIELD items separated by ";", from the chosen record.
// The values are stored at the form field's length; sprav paints a field
// row by row in colour 2, spravn in one piece in colour 3.
void assign(FormDef* f, const char* items, const char* who, bool rowwise) {
  Marr list = nullptr, pair = nullptr;
  int n = STRSPLIT(items, &list, ';');
  for (int i = 1; i <= n; i++) {
    if (STRSPLIT(list[i] ? list[i] : "", &pair, '=') < 2) continue;
    int k = Formfield(f, pair[1] ? pair[1] : "");
    if (k < 1) continue;
    const char* from = pair[2] ? pair[2] : "";
    if (!Fldnum(from)) {
      message3(who, ": Нет поля в справочнике ", from);
      continue;
    }
    fldstore(f, k, Getfld(from, 0));
    paintfld(f, k, rowwise ? 2 : 3, rowwise);
  }
  M_AFREE(&pair);
  M_AFREE(&list);
}

// The names of a reference table and its index with the directory in
// front (sprav only).
void prefix_names(Dstr* table, Dstr* index) {
  const char* dir = fs.spravdir;
  if (edition() == Edition::flatin) {
    if (*table && (*table)[0] == '@') {
      Dstr rest = nullptr;
      STRCPY(&rest, *table + 1);
      const char* p = fs.tabprefix ? fs.tabprefix : "";
      STRCPYV(table, p, *p ? "\\" : "", rest, nullptr);
      if (*index) {
        STRCPYV(&rest, p, *p ? "\\" : "", *index, nullptr);
        STRCPY(index, rest);
      }
      STRFREE(&rest);
      return;
    }
  }
  if (!dir || !*dir) return;
  Dstr t = nullptr;
  STRJOIN(&t, dir, *table);
  STRCPY(table, t);
  if (*index) {
    STRJOIN(&t, dir, *index);
    STRCPY(index, t);
  }
  STRFREE(&t);
}

// Opens the reference table (TABLE[*INDEX[*KEY]]) in an area of its own.
// False after a message when the table is not there.
bool open_book(const char* book, bool prefix, const char* who) {
  Marr p = nullptr;
  STRSPLIT(book, &p, '*');
  Dstr table = nullptr, index = nullptr, key = nullptr;
  STRCPY(&table, M_ALEN(p) >= 1 ? p[1] : "");
  if (M_ALEN(p) >= 2) STRCPY(&index, p[2]);
  if (M_ALEN(p) >= 3) STRCPY(&key, p[3]);
  M_AFREE(&p);
  if (prefix) prefix_names(&table, &index);
  Dstr file = nullptr;
  STRCPYV(&file, table ? table : "", ".dbf", nullptr);
  bool there = table && FEXIST(file);
  if (!there) message3(who, ": Нет файла справочника ", file);
  else Dbfuse(table, index, key, 0);
  STRFREEV(&table, &index, &key, &file, nullptr);
  return there;
}

// Closes the reference area, which is still the current one (a form on a
// table of the same name keeps its own), and makes the form's area
// current again.
void close_book(Dstr* was) {
  Dbf_close(nullptr);
  if (*was) Dbfselect(*was);
  STRFREE(was);
}

Dstr current_area() {
  Dstr was = nullptr;
  if (const char* n = Dbfname()) STRCPY(&was, n);
  return was;
}

// What both functions do first: whether to act at all, the argument
// count, and the box from arguments 2-5. False when they are done: *io
// and *result are set.
bool begin(FormDef* f, Marr args, const char* few, int box[4], std::int16_t* io, std::int16_t* result) {
  *io = *result = 0;
  if (!acts(f)) return false;
  if (nargs(args) < 6) {
    form_status(few);
    *io = *result = -1;
    return false;
  }
  for (int i = 0; i < 4; i++) box[i] = int(std::strtol(arg(args, i + 2), nullptr, 10));
  return true;
}

}  // namespace

std::int16_t sprav(FormDef* f, Marr args, std::int16_t* io) {
  int b[4];
  std::int16_t result;
  if (!begin(f, args, "sprav: Слишком мало параметров !", b, io, &result)) return result;
  Dstr start = nullptr;
  const char* s7 = arg(args, 7);
  if (!lv_none(s7)) {
    const char* eq = std::strchr(s7, '=');
    int k = eq ? Formfield(f, eq + 1) : -1;
    if (k >= 1 && !ISZERO(fldvalue(f, k))) {
      Dstr v = nullptr;
      STRCPY(&v, fldvalue(f, k));
      RTRIM(v);
      SUBSTR(s7, &start, 1, int(eq - s7) + 1);
      STRADD(&start, v);
      STRFREE(&v);
    }
  }
  Dstr was = current_area();
  if (!open_book(arg(args, 1), true, "sprav")) {
    STRFREEV(&start, &was, nullptr);
    *io = -1;
    return -1;
  }
  const char* low = arg(args, 12);
  if (low && *low && low[0] != '-') Dbfscopekey(low, nullptr);
  const char* filter = arg(args, 11);
  if (!lv_none(filter)) {
    Dbffilter(filter);
    Ntxtop();
  }
  if (Dbfeof()) STRFREE(&start);
  int chosen = Sellist(b[0], b[1], b[2], b[3], arg(args, 6), start, 0, arg(args, 9), arg(args, 10),
                       arg(args, 13) != nullptr);
  if (chosen && arg(args, 8)) assign(f, arg(args, 8), "sprav", true);
  close_book(&was);
  STRFREE(&start);
  *io = Formmode == FM_NEW ? 1 : -1;
  scr.lastkey = 0;
  return 0;
}

std::int16_t spravn(FormDef* f, Marr args, std::int16_t* io) {
  int b[4];
  std::int16_t result;
  if (!begin(f, args, "spravn: Слишком мало параметров !", b, io, &result)) return result;
  const char* s7 = arg(args, 7);
  int target = lv_none(s7) ? -1 : Formfield(f, s7);
  Dstr was = current_area();
  if (!open_book(arg(args, 1), false, "spravn")) {
    STRFREE(&was);
    *io = -1;
    return -1;
  }
  if (const char* filter = arg(args, 11)) {
    Dbffilter(filter);
    Ntxtop();
  }
  const char* startrec = target >= 1 ? fldvalue(f, target) : nullptr;
  std::int32_t chosen = Sellistn(b[0], b[1], b[2], b[3], arg(args, 6), startrec, 0, arg(args, 9), arg(args, 10));
  if (chosen) {
    if (arg(args, 8)) assign(f, arg(args, 8), "spravn", false);
    if (target >= 1) {
      Dstr n = nullptr;
      LTOS(std::uint32_t(chosen), &n, fieldlen(f, target), ' ');
      fldstore(f, target, n);
      paintfld(f, target, 3, 0);
      STRFREE(&n);
    }
  }
  close_book(&was);
  *io = -1;
  scr.lastkey = 0;
  return 0;
}
