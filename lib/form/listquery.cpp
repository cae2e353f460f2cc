// Queries by example over a list: the query values, the form that edits
// them and the test of a record against them.
#include <algorithm>
#include <cstring>

#include "form/listint.h"
#include "screen/dialogutil.h"
#include "screen/editor.h"
#include "screen/keyboard.h"
#include "screen/status.h"
#include "support/dstr.h"
#include "support/errors.h"
#include "table/dbf.h"

// Holds one set of query values for the whole run, lets the user edit them and tests records
// against them. Queryform edits the texts in Queryvalues in place and, when F8 ends it, sets
// Formmode to FM_FOUND; Querymatch filters only in that mode and otherwise lets every record pass.
// Values belong to list fields by position, not by name, so both calls need the same field order.
// Values of rows already left stay after ESC.
Marr Queryvalues = nullptr;

// Length of a list field in the current table (1 at least, so that a
// value can be edited).
static int field_length(const char* name) { return Fldnum(name) ? std::max<int>(fldlen, 1) : 1; }

// One query value per list field, each at least the field's length: a
// list with more or longer fields than the one before finds blanks.
static void grow_values(Marr fields) {
  int n = M_ALEN(fields);
  while (M_ALEN(Queryvalues) < n) M_AADD(&Queryvalues, "");
  for (int i = 1; i <= n; i++) {
    int len = field_length(fields[i]);
    // Only short values are padded; a longer one left by another list keeps its length and text.
    if (!Queryvalues[i] || int(std::strlen(Queryvalues[i])) < len) PADR(&Queryvalues[i], len, ' ');
  }
}

// Captions: those given, else each field's caption in the table.
static Marr query_captions(Marr fields, Marr given) {
  Marr caps = nullptr;
  DbStruct* s = nullptr;
  if (!given) Dbstruct(&s);
  for (int i = 1; i <= M_ALEN(fields); i++) {
    const char* c = "";
    if (given) {
      // Fewer captions than fields leave the remaining rows with a blank caption.
      if (i <= M_ALEN(given) && given[i]) c = given[i];
    } else {
      for (int k = 1; k <= M_ALEN(s->names); k++)
        if (STRICMPB(s->names[k] ? s->names[k] : "", fields[i] ? fields[i] : "") == 0) {
          c = s->captions[k] ? s->captions[k] : "";
          break;
        }
    }
    M_AADD(&caps, c);
    if (caps[i]) ALLTRIM(caps[i]);
  }
  if (s) Dbstruct_free(&s);
  return caps;
}

static void draw_rows(const CardBox& b, Marr caps, int first, int n) {
  for (int r = 0; r < b.vis && first + r <= n; r++) {
    setcolor(kCardBox);
    vprint(b.top + 1 + r, b.left + 1, caps[first + r] ? caps[first + r] : "", b.col - b.left - 1);
    setcolor(kCardValue);
    vprint(b.top + 1 + r, b.col, Queryvalues[first + r], b.valw);
  }
  setcolor(kCardBox);
  card_marks(b, first, n);
}

void Queryform(Marr fields, Marr captions) {
  int n = M_ALEN(fields);
  if (n <= 0) return;
  Marr caps = query_captions(fields, captions);
  int capw = pad_longest(caps);
  hintline(" F8 - выполнить запрос ; ESC - выход без выполнения ", 24, 1);
  SavedColours colours;
  int flen = 0;
  for (int i = 1; i <= n; i++) flen = std::max(flen, field_length(fields[i]));
  CardBox b = card_geometry(n, capw, flen);
  SavedBlock under = saves(b.top, b.left, b.bottom, b.right);
  setcolor(kCardBox);
  vbox(b.top, b.left, b.bottom, b.right, 2, ' ');
  // This must come before draw_rows, which reads the first n entries of Queryvalues without a
  // test.
  grow_values(fields);

  int first = 1, cur = 1, allow = ed_allow;
  ed_allow = 1;
  draw_rows(b, caps, first, n);
  for (;;) {
    int row = b.top + 1 + cur - first;
    char* q = Queryvalues[cur];
    int w = std::min(b.valw, int(std::strlen(q)));
    setcolor(kCardEdit);
    // Edited as text whatever the field's type, since the value is a pattern and may begin with %.
    editfld(q, row, b.col, 0, b.col + w - 1, 'C', 0);
    setcolor(kCardValue);
    vprint(row, b.col, q, b.valw);
    if (keyis("ES") || keyis("EQ") || keyis("EX")) break;
    if (keyis("MD") || keyis("NF")) {
      if (cur == n) errtone();
      else if (++cur >= first + b.vis) draw_rows(b, caps, ++first, n);
    } else if (keyis("MU") || keyis("PF")) {
      if (cur == 1) errtone();
      else if (--cur < first) draw_rows(b, caps, --first, n);
    }
  }
  ed_allow = allow;
  curset(25, 0);
  bool run = keyis("EQ");
  rests(under);
  M_AFREE(&caps);
  colours.restore();
  if (run) {
    Formmode = FM_FOUND;
    hintline(" ENTER-корректировка ; F6-снять запрос ; F8-новый запрос ; F9-удалить ", 24, 1);
    colours.restore();
  }
}

// The query text up to its first blank (leading blanks skipped) and its
// length.
static const char* pattern(const char* q, int* len) {
  while (*q == ' ') q++;
  // For "  AB CD" the pattern is AB with length 2: what follows the first blank takes no part in
  // the test.
  const char* end = std::strchr(q, ' ');
  *len = end ? int(end - q) : int(std::strlen(q));
  return q;
}

static bool same_nocase(const char* a, const char* b, int n) {
  for (int i = 0; i < n; i++)
    if (UPCHAR((unsigned char)a[i]) != UPCHAR((unsigned char)b[i])) return false;
  return true;
}

static bool value_matches(const char* v, const char* q) {
  int n = 0;
  if (q[0] == '%') {
    const char* p = pattern(q + 1, &n);
    // %12 matches A125 at position 1. A lone % has length 0 and matches any value, even an empty
    // one.
    for (int at = 0, vl = int(std::strlen(v)); at + n <= vl; at++)
      if (same_nocase(v + at, p, n)) return true;
    return false;
  }
  const char* p = pattern(q, &n);
  // Without % the value must begin with the pattern: 12 matches 125 but not 512. The length is
  // tested first so that same_nocase does not read past the value's end.
  return int(std::strlen(v)) >= n && same_nocase(v, p, n);
}

int Querymatch(Marr fields) {
  if (Formmode != FM_FOUND || !Queryvalues) return 1;
  int n = std::min(M_ALEN(fields), M_ALEN(Queryvalues));
  for (int i = 1; i <= n; i++) {
    const char* q = Queryvalues[i];
    // A blank value sets no condition; all the others must match, and the first that fails ends
    // the test.
    if (!q || LENTRIM(q) == 0) continue;
    const char* v = Getfld(fields[i], 0);
    // fldtype is the type of the field Getfld has just loaded, so this test must follow that call.
    if (fldtype == 'N')
      while (*v == ' ') v++;  // numbers stand right-aligned
    if (!value_matches(v, q)) return 0;
  }
  return 1;
}

const char* Getfzp(const char* name, int pos) {
  if (!Queryvalues) return nullptr;
  int k = pos == 0 ? 1 : pos;
  if (name && *name) {
    k = Fldnum(name);
    if (!k) {
      Dstr msg = nullptr;
      STRCPYV(&msg, "Getfzp - Нет поля с указанным именем : ", name, nullptr);
      Err_stop(msg, Curarea ? Curarea->nfields : 0);
    }
  }
  // Null means there is no such value, while an existing entry without text gives "" below.
  if (k < 1 || k > M_ALEN(Queryvalues)) return nullptr;
  return Queryvalues[k] ? Queryvalues[k] : "";
}
