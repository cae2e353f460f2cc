// The card in which a list's user adds a record.
#include <algorithm>
#include <cstring>

#include "form/listint.h"
#include "screen/dialogs.h"
#include "screen/dialogutil.h"
#include "screen/editor.h"
#include "screen/keyboard.h"
#include "screen/status.h"
#include "support/dstr.h"
#include "table/dbf.h"

// The card's fields: those whose caption is not blank once its blank-run
// markers are expanded and its blank runs squeezed.
static void card_fields(Iarr* shown, Marr* caps) {
  DbStruct* s = nullptr;
  int n = Dbstruct(&s);
  Dstr c = nullptr, x = nullptr;
  for (int k = 1; k <= n; k++) {
    // Trimming is done on a copy in c, so the captions held by s stay as the table gave them.
    STRCPY(&c, s->captions[k] ? s->captions[k] : "");
    if (c) RTRIM(c);
    STREXPAND(c ? c : "", &x);
    if (x) SQUEEZE(x);
    if (LENTRIM(x ? x : "") == 0) continue;
    // Both arrays grow in step, so caps[i] is always the caption of field shown[i]; the drawing
    // and the edit loop rely on it.
    I_AADD(shown, k);
    M_AADD(caps, x);
  }
  STRFREEV(&c, &x, nullptr);
  Dbstruct_free(&s);
}

static void draw_card(const CardBox& b, Iarr shown, Marr caps, int first, int n) {
  for (int r = 0; r < b.vis && first + r <= n; r++) {
    setcolor(kCardBox);
    vprint(b.top + 1 + r, b.left + 1, caps[first + r], b.col - b.left - 1);
    setcolor(kCardValue);
    vprint(b.top + 1 + r, b.col, Getfld(nullptr, shown[first + r]), b.valw);
  }
  setcolor(kCardBox);
  card_marks(b, first, n);
}

void Newcard(int* changed) {
  SavedColours colours;
  hintline(" F2 - запись ; ESC - выход без записи ", 24, 1);
  Iarr shown = nullptr;
  Marr caps = nullptr;
  card_fields(&shown, &caps);
  int n = std::max(I_ALEN(shown), 0);
  // This exit leaves *changed as the caller set it; the card's own screen block is not yet saved
  // and ed_allow is still untouched.
  if (n == 0) {
    SavedBlock box = msgbox("Нет полей для просмотра !", "Б/С+,Ж/С+", 0, -1, -1);
    anykey();
    rests(box);
    colours.restore();
    return;
  }
  int capw = pad_longest(caps), flen = 0;
  for (int i = 1; i <= n; i++) flen = std::max(flen, int(std::strlen(Getfld(nullptr, shown[i]))));
  CardBox b = card_geometry(n, capw, flen);
  SavedBlock under = saves(b.top, b.left, b.bottom, b.right);
  setcolor(kCardBox);
  vbox(b.top, b.left, b.bottom, b.right, 2, ' ');

  int first = 1, cur = 1, allow = ed_allow;
  bool typed = false;
  Dstr before = nullptr;
  ed_allow = 1;
  draw_card(b, shown, caps, first, n);
  for (;;) {
    int row = b.top + 1 + cur - first;
    // value is edited in place, and fldtype and flddec are copied at once, while they still
    // describe the field Getfld just loaded.
    char* value = Getfld(nullptr, shown[cur]);
    char type = fldtype;
    int dec = flddec;
    STRCPY(&before, value);
    setcolor(kCardEdit);
    editfld(value, row, b.col, 0, b.col + std::min(b.valw, int(std::strlen(value))) - 1, type, dec);
    // typed never goes back to false: a value changed on one visit and put back on the next still
    // counts as typed.
    if (std::strcmp(before ? before : "", value) != 0) typed = true;
    setcolor(kCardValue);
    vprint(row, b.col, value, b.valw);
    if (keyis("ES") || keyis("CT") || keyis("EX")) break;
    if (keyis("MD") || keyis("NF")) {
      // With vis 5 and first 1, going from field 5 to 6 meets 6 >= 1 + 5, so first becomes 2 and
      // the whole window is redrawn.
      if (cur == n) errtone();
      else if (++cur >= first + b.vis) draw_card(b, shown, caps, ++first, n);
    } else if (keyis("MU") || keyis("PF")) {
      if (cur == 1) errtone();
      else if (--cur < first) draw_card(b, shown, caps, --first, n);
    }
  }
  ed_allow = allow;
  curset(25, 0);
  bool write = keyis("CT");
  if (typed) *changed = 1;
  // Nothing typed: no record, not even a blank one.
  if (write && typed) Dbfappend();
  rests(under);
  STRFREE(&before);
  I_AFREE(&shown);
  M_AFREE(&caps);
  colours.restore();
  // Stays 1 only for a typed record written outside FM_NEW. lv_newcard sets FM_NEW, so it always
  // gets 0 here and compares Dbfcount with its earlier tally instead.
  if (!write || Formmode == FM_NEW) *changed = 0;
}
