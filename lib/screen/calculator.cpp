// The calculator pop-up: an adding machine with a tape, drawn in a
// window that can be moved over the screen.
#include <cstring>
#include <string>

#include "screen/calceval.h"
#include "screen/editor.h"
#include "screen/editstate.h"
#include "screen/keyboard.h"
#include "screen/popups.h"
#include "screen/screen.h"
#include "screen/status.h"
#include "support/arrays.h"
#include "support/dstr.h"
#include "support/trimmed.h"

namespace {

constexpr int kResultWidth = 31;
constexpr int kInputWidth = 39;

const char* const kHint =
    " \x12,Ctrl+\x10,\x11 - Перемещение ; ESC - Сброс ; PG UP, PG DN - Просмотр";

struct Calc {
  int top = 18, left = 2;
  Dstr result = nullptr;  // the running result as a decimal string
  Dstr prev = nullptr;    // the result before the last Enter
  char input[kInputWidth + 1];
  char precision[2] = {'5', '\0'};
  Marr tape = nullptr;
  int pos = 0;  // newest tape entry shown
  bool error = false;
  SavedBlock image = nullptr;  // the screen the window is drawn over
};

bool open_now = false;

const char* str(const char* s) { return s ? s : ""; }

int entries(const Calc& c) {
  int n = M_ALEN(c.tape);  // -1 while there is no tape
  return n > 0 ? n : 0;
}

std::string justified(const char* value) {
  std::string v = trimmed(str(value));
  if (v.size() < static_cast<std::size_t>(kResultWidth)) v.insert(0, kResultWidth - v.size(), ' ');
  return v;
}

void clear_input(Calc& c) {
  std::memset(c.input, ' ', kInputWidth);
  c.input[kInputWidth] = '\0';
}

void draw_window(const Calc& c) {
  int t = c.top, l = c.left;
  setcolor("Б/С");
  vbox(t, l, t + 5, l + 42, 2, ' ');
  vline(t + 2, l + 1, t + 2, l + 41, 1);
  vprint(t + 4, l + 1, " Tочность <F7> (. ", 4096);
  vprint(t + 4, l + 19, ") │", 4096);
  vprint(t + 5, l + 21, "╧", 1);
  setcolor("Б/С+");
  vprint(t + 4, l + 18, c.precision, 1);
  setcolor("Ж/К+*");
  vprint(t + 1, l + 2, c.error ? "ОШИБКА" : "      ", 6);
  // A long result runs past the window, but never past the screen.
  setcolor("Ч/Б,Ч/Б");
  vprint(t + 1, l + 10, justified(c.result).c_str(), 80 - (l + 10));
  vprint(t + 3, l + 2, c.input, kInputWidth);
}

// The tape above the window: newest shown entry lowest, arrows where more
// entries lie beyond, a top edge above. Nothing goes above row 0.
void draw_tape(const Calc& c) {
  int t = c.top, l = c.left;
  int count = entries(c);
  int lines = t - 1 < c.pos ? t - 1 : c.pos;
  if (lines < 0) lines = 0;
  setcolor("Б/С");
  for (int i = 1; i <= lines; i++) {
    int entry = c.pos - i + 1;
    std::string mid = std::string(" ") + str(c.tape[entry]) + " ";
    mid.resize(41, ' ');
    const char* mark = "│";
    if (i == 1 && c.pos < count) mark = "\x19";
    if (i == lines && entry > 1) mark = "\x18";
    vprint(t - i, l, ("│" + mid + mark).c_str(), 43);
  }
  int row = t - lines - 1;
  if (row >= 0) {
    std::string edge = "┌";
    for (int k = 0; k < 41; k++) edge += "─";
    edge += "┐";
    vprint(row, l, edge.c_str(), 43);
  }
}

void redraw(const Calc& c) {
  putsave(0, 0, 24, 79, c.image, 0);
  draw_window(c);
  draw_tape(c);
}

// Enter: the expression is applied to the running result.
void enter(Calc& c) {
  std::string expr = trimmed(c.input);
  char op = expr.empty() ? 0 : expr[0];
  if (op != '+' && op != '-' && op != '*' && op != '/') {
    op = '+';
    expr = "+" + expr;
  }
  STRCPY(&c.prev, str(c.result));
  Dstr v = nullptr;
  bool ok = calc_eval(expr.c_str(), c.precision[0] - '0', &v) &&
            calc_apply(&c.result, op == '-' ? '+' : op, str(v), c.precision[0] - '0');
  STRFREE(&v);
  if (!ok) {
    errtone();
    c.error = true;
    STRCPY(&c.result, str(c.prev));
    draw_window(c);
    return;
  }
  std::string entry = trimmed(str(c.prev)) + expr + "=";
  M_AADD(&c.tape, entry.c_str());
  c.pos = entries(c);
  c.error = false;
  clear_input(c);
  redraw(c);
}

// Esc: clears the input, then the tape ("Сброс"), then closes.
bool escape(Calc& c) {
  if (!ISZERO(c.input)) {
    clear_input(c);
  } else {
    if (entries(c) == 0) return false;
    M_AFREE(&c.tape);
    STRFREE(&c.result);
  }
  c.pos = entries(c);
  c.error = false;
  clear_input(c);
  redraw(c);
  return true;
}

void edit_precision(Calc& c) {
  char old = c.precision[0];
  editfld(c.precision, c.top + 4, c.left + 18, 0, 0, 'N', 0);
  if (c.precision[0] < '0' || c.precision[0] > '9') c.precision[0] = old;
  draw_window(c);
}

bool move(Calc& c) {
  if (keyis("MU")) {
    if (c.top > 0) c.top--;
  } else if (keyis("MD")) {
    if (c.top + 5 < 24) c.top++;
  } else if (keyis("SL")) {
    if (c.left > 0) c.left--;
  } else if (keyis("SR")) {
    if (c.left + 41 < 78) c.left++;
  } else {
    return false;
  }
  c.pos = entries(c);
  redraw(c);
  return true;
}

void page(Calc& c) {
  if (keyis("PS")) {
    if (c.pos > c.top - 1 && c.pos > 0) c.pos--;
  } else if (keyis("NS")) {
    if (c.pos < entries(c)) c.pos++;
  } else {
    return;
  }
  redraw(c);
}

}  // namespace

Dstr calc() {
  if (open_now) return nullptr;
  open_now = true;

  char hints[kHintColoursSize];
  std::strcpy(hints, hintcolors);
  sethintcolors("Б/Ч+,Б/Ч");
  SavedColours colours;
  // The settings the calculator changes go back as they were.
  auto allow = ed_allow;
  auto arrows = ed_arrowsleave;
  ed_allow = 1;
  ed_arrowsleave = 0;

  int crow = currow(), ccol = curcol();
  SavedBlock row24 = saves(24, 0, 24, 79);
  hintline(kHint, 24, 1);

  Calc c;
  clear_input(c);
  c.image = saves(0, 0, 24, 79);
  draw_window(c);
  draw_tape(c);

  bool accepted = false;
  for (;;) {
    setcolor("Ч/Б,Ч/Б");
    editfld(c.input, c.top + 3, c.left + 2, 0, 0, 'C', 0);
    if (keyis("AC")) {
      accepted = true;
      break;
    }
    if (keyis("PR"))
      edit_precision(c);
    else if (keyis("ES")) {
      if (!escape(c)) break;
    } else if (keyis("NF"))
      enter(c);
    else if (!move(c))
      page(c);
  }

  rests(c.image);
  rests(row24);
  ed_modeshown();
  curset(crow, ccol);
  sethintcolors(hints);
  colours.restore();
  ed_allow = allow;
  ed_arrowsleave = arrows;

  Dstr out = nullptr;
  if (accepted) STRCPY(&out, justified(c.result).c_str());
  STRFREEV(&c.result, &c.prev, nullptr);
  M_AFREE(&c.tape);
  open_now = false;
  return out;
}

void calcul() {
  Dstr r = calc();
  STRFREE(&r);
}
