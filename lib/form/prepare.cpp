// Preparing a form: the names, the table, the description, the length
// check and the static parts of the screen.
#include <cstring>

#include "form/formint.h"
#include "index/ntx.h"
#include "platform/files.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/status.h"
#include "table/dbf.h"

namespace {

// Takes a form from its description to a painted, empty frame ready for records. form_prepare
// saves the form's name and calls prepare, which completes the file paths, loads the description,
// opens the table, checks field lengths and paints the static text. The steps share fs and depend
// on their order: header_keys fills fs.keys before the table is opened, and the default colours
// are set before the text lines that may replace them. A failure ends the preparation with -1.
const char* text_or(const char* s) { return s ? s : ""; }

// Puts dir in front of every entry of a "*" list.
void prefix_list(Dstr* list, const char* dir) {
  // With dir "B\" the list "a*c" becomes "B\a*B\c". A null dir or list changes nothing.
  if (!*list || !dir) return;
  Marr items = nullptr;
  int n = STRSPLIT(*list, &items, '*');
  STRFREE(list);
  for (int i = 1; i <= n; i++) {
    if (i > 1) STRADD(list, "*");
    STRADDV(list, dir, items[i], nullptr);
  }
  M_AFREE(&items);
}

// An index named without its key expression is opened with the
// expression its file holds; 0, or -1 when an index has none.
int header_keys() {
  // Keys given in the form string are taken as they are, and no index file is read.
  if (!fs.indexes || !*fs.indexes || (fs.keys && *fs.keys)) return 0;
  Marr items = nullptr;
  int n = STRSPLIT(fs.indexes, &items, '*');
  int result = 0;
  for (int i = 1; i <= n && result == 0; i++) {
    Dstr file = nullptr;
    form_name(&file, nullptr, items[i], ".ntx");
    char expr[257] = {0};
    int fd = file_open(file, false);
    if (fd >= 0) {
      // The NTX header holds the key expression at byte 22, in 256 bytes. A short read counts as
      // no expression, and the extra byte of expr keeps a full one terminated.
      if (file_read_at(fd, 22, expr, 256) != 256) expr[0] = 0;
      file_close(fd);
    }
    expr[256] = 0;
    if (!expr[0]) {
      Dstr msg = nullptr;
      STRCPYV(&msg, "Нет выражения ключа для индекса ", file, nullptr);
      form_status(msg);
      STRFREE(&msg);
      inkey(0);
      result = -1;
    } else {
      // Expressions are joined in the order of the indexes, so the n-th key belongs to the n-th
      // index.
      if (i > 1) STRADD(&fs.keys, "*");
      STRADD(&fs.keys, expr);
    }
    STRFREE(&file);
  }
  M_AFREE(&items);
  return result;
}

// One "T" line; shift moves its rows down.
void paint_text(const char* value, int shift) {
  Marr it = nullptr;
  int n = STRSPLIT(value, &it, ';');
  char cmd = n >= 1 && std::strlen(it[1]) >= 2 ? it[1][1] : 0;
  if (cmd == 'F' && n >= 5) {
    setcolor(form_colour(4));
    int kind = n >= 6 ? STRTOI(it[6]) : 1;
    int fill = n >= 7 && it[7][0] ? (unsigned char)it[7][0] : ' ';
    vbox(STRTOI(it[2]) + shift, STRTOI(it[3]), STRTOI(it[4]) + shift, STRTOI(it[5]), kind, fill);
  } else if (cmd == 'Z') {
    for (int k = 2; k <= n && k <= 5; k++)
      if (it[k][0]) STRCPY(&fs.colours[k - 2], it[k]);
  } else if (cmd == 'S' && n >= 4) {
    setcolor(form_colour(1));
    int row = STRTOI(it[2]) + shift, col = STRTOI(it[3]);
    if (row >= 0 && row <= 24 && col >= 0 && col <= 79) vprint(row, col, it[4], 80 - col);
  } else if (cmd == 'H' && n >= 3) {
    fs.nohelpfromform = 0;
    int row = STRTOI(it[2]), mode = STRTOI(it[3]);
    if (row == 24) {
      if (mode >= FM_NEW && mode <= FM_FOUND) {
        Dstr text = nullptr;
        for (int k = 4; k <= n; k++) {
          if (k > 4) STRADD(&text, ";");
          STRADD(&text, it[k]);
        }
        STRCPY(&fs.helps[mode + 1], text_or(text));
        fs.helpfromform[mode + 1] = 1;
        STRFREE(&text);
      }
    } else if (std::strlen(value) > 8) {
      M_AADD(&fs.extrahelps, value);
    }
  }
  M_AFREE(&it);
}

// The length check: a field the table lacks is unbound; one whose width
// differs takes the table's.
void check_lengths(FormDef* f) {
  for (int i = 1; i <= Formfields(f); i++) {
    if (!flagset(f->bound, i)) continue;
    if (!Curarea || Fldnum(f->names[i]) <= 0) {
      if (i < f->bound.n) f->bound.f[i] = 0;
      continue;
    }
    char type = field_type(f, i);
    // fldlen and flddec describe the field just looked up, so no other field may be looked up
    // before they are copied below.
    if (fs.nolencheck || type == 'D' || type == 'G' || type == 'T' || fldlen == f->lengths[i]) continue;
    f->lengths[i] = std::int16_t(fldlen);
    f->decimals[i] = flddec;
    // The value is set again after the new length is stored, and the query value is padded to the
    // same width.
    set_value(f, i, f->values[i]);
    PADR(&f->query_values[i], fldlen, ' ');
    Dstr msg = nullptr;
    STRCPYV(&msg, "Несоответствие длин по полю ", f->names[i], nullptr);
    form_status(msg);
    STRFREE(&msg);
    inkey(0);
  }
}

// The script's result is ignored, so these triggers cannot stop the preparation.
void fire(FormDef* f, const char* key) {
  std::int16_t out = 0;
  Keytrg(f, f->key_triggers, &out, key);
}

int prepare(FormDef** fp, const char* formname) {
  if (formname && *formname && run_hook(*fp, "prefrm")) return -1;
  bool table = fs.table && *fs.table && !fs.noopen && !fs.single;
  if (table) {
    const char* dir = fs.sprav ? fs.spravdir : fs.basedir;
    if (dir) {
      Dstr t = nullptr;
      STRCPYV(&t, dir, fs.table, nullptr);
      STRCPY(&fs.table, t);
      STRFREE(&t);
      if (fs.sprav && fs.indexes && *fs.indexes) {
        STRCPYV(&t, dir, fs.indexes, nullptr);
        STRCPY(&fs.indexes, t);
        STRFREE(&t);
      } else {
        prefix_list(&fs.indexes, dir);
      }
    }
    Dstr file = nullptr;
    STRCPYV(&file, fs.table, ".dbf", nullptr);
    if (!file_exists(file)) {
      Dstr msg = nullptr;
      STRCPYV(&msg, "wwdbf: Нет файла ", file, " !!!", nullptr);
      form_status(msg);
      STRFREEV(&msg, &file, nullptr);
      inkey(0);
      return -1;
    }
    STRFREE(&file);
  }

  set_mode(FM_VIEW);
  Dstr name = nullptr;
  STRCPYV(&name, text_or(fs.formdir), text_or(formname), nullptr);
  int loaded = form_load(name, fp, &fs.tonce, &fs.tperline);
  STRFREE(&name);
  if (loaded != 0) return -1;
  if (fs.noread) return 0;
  FormDef* f = *fp;
  int n = Formfields(f);
  if (n == 0 || fs.np > n) {
    form_status(n == 0 ? "В описании формы нет полей" : "Номер начального поля больше числа полей формы");
    inkey(0);
    return -1;
  }
  fs.autolayout = f->columns[1] < 0;

  curset(25, 0);
  scr.lastkey = 0;
  fire(f, "INDEX");

  if (table) {
    if (header_keys() != 0) return -1;
    int progress = Ntxprogress;
    if (fs.showindex == 2) Ntxprogress = 1;
    const char* area = Dbfuse(fs.table, fs.indexes && *fs.indexes ? fs.indexes : nullptr,
                              fs.keys && *fs.keys ? fs.keys : nullptr, 0);
    Ntxprogress = progress;
    STRCPY(&fs.area, area);
    if (Dbfreccount() == 0) set_mode(FM_NEW);
  } else if (!fs.single && fs.noopen && fs.table && *fs.table && Curarea) {
    STRCPY(&fs.area, Dbfname());
  } else if (!fs.single) {
    set_mode(FM_NEW);
  }
  fs.hastable = fs.area != nullptr;
  check_lengths(f);

  fs.savedscreen = saves(0, 0, 24, 79);
  if (!fs.noclearwin) {
    setcolor(fs.fillcol);
    vclear(fs.window[0], fs.window[1], fs.window[2], fs.window[3]);
  }
  fire(f, "HELP");

  const char* defaults[4] = {"Б/Ч", "Ч/Б,К/Б", "Б/Ч", "Б/Ч"};
  for (int i = 0; i < 4; i++) STRCPY(&fs.colours[i], defaults[i]);
  for (int i = 1; i <= mlen(fs.tonce); i++) paint_text(fs.tonce[i], 0);
  for (int l = 0; l < fs.lines; l++)
    for (int i = 1; i <= mlen(fs.tperline); i++) paint_text(fs.tperline[i], l * fs.rowstep);
  if (!fs.fixedcol || !*fs.fixedcol) STRCPY(&fs.fixedcol, form_colour(2));
  fire(f, "START");
  fs.savedwindow = saves(fs.window[0], fs.window[1], fs.window[2], fs.window[3]);
  return 0;
}
}  // namespace

// The table's name stands in for a missing form name; with neither, the hook is not run and 0 lets
// the action go on.
int run_hook(FormDef* f, const char* name) {
  const char* form = fs.form && *fs.form ? fs.form : fs.table;
  return form && *form ? Formhook(f, name, form) : 0;
}

int form_prepare(FormDef** fp) {
  // The form is named after the table as the form string gives it.
  Dstr formname = nullptr;
  // A copy is needed because prepare puts the directory in front of fs.table and would otherwise
  // change the name used to load the description.
  STRCPY(&formname, fs.form && *fs.form ? fs.form : fs.table);
  int r = prepare(fp, formname);
  STRFREE(&formname);
  return r;
}
