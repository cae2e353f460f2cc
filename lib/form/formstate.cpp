// The form engine state and its stack. Every driver run pushes the state
// of the run around it, together with the settings of the lower layers
// the run may change, and pops it when it returns.
#include <cstring>
#include <initializer_list>

#include "form/formint.h"
#include "screen/editstate.h"
#include "screen/screen.h"
#include "screen/status.h"
#include "support/memory.h"

// Owns the strings, lists and saved screens it points to. The exception is mappedarea, a mere
// reference that release does not free.
FormState fs;

namespace {

// The settings of the lower layers that a run changes.
struct Outer {
  FormState state;
  int statrow;
  char hintcolors[kHintColoursSize];
  int ed_allow, ed_more, ed_showmode, ed_arrowsleave, ed_insert;
  FormMode formmode;
  std::int16_t lastkey;
  char colours[16];
  Outer* next;
};
Outer* stack = nullptr;

// Frees what the state owns and then zeroes all of it, so no freed pointer stays behind and
// members that formstate_reset does not name start at 0.
void release(FormState* s) {
  for (Dstr* d : {&s->area, &s->table, &s->form, &s->indexes, &s->keys, &s->hintcol, &s->fixedcol, &s->rootdir, &s->formdir,
                  &s->basedir, &s->spravdir, &s->tabprefix, &s->scope, &s->filter, &s->fillcol})
    STRFREE(d);
  for (int i = 0; i < 4; i++) STRFREE(&s->colours[i]);
  for (int i = 0; i < 5; i++) STRFREE(&s->helps[i]), STRFREE(&s->titles[i]);
  M_AFREEV(&s->extrahelps, &s->tonce, &s->tperline, nullptr);
  L_AFREE(&s->blocklist);
  I_AFREE(&s->tablefields);
  mem_free(s->savedscreen);
  mem_free(s->savedwindow);
  std::memset(s, 0, sizeof *s);
}

}  // namespace

void formstate_reset() {
  release(&fs);
  fs.mode = FM_VIEW;
  Formmode = FM_VIEW;
  fs.curfield = fs.curline = 1;
  fs.wrap = fs.updown = fs.newatend = fs.delask = fs.showtitle = fs.showindex = fs.clearnew = fs.contmark = 1;
  fs.msgrow = 23;
  const char* defaults[4] = {"Б/Ч", "Ч/Б,К/Б", "Б/Ч", "Б/Ч"};
  for (int i = 0; i < 4; i++) STRCPY(&fs.colours[i], defaults[i]);
  fs.lines = fs.rowstep = 1;
  fs.askwrite = fs.ncud = fs.pack = 1;
  fs.window[0] = 0, fs.window[1] = 0, fs.window[2] = 24, fs.window[3] = 79;
  fs.np = fs.nb = 1;
  STRCPY(&fs.fillcol, "Б/Ч");
  fs.nohelpfromform = 1;
}

// The saved state is a flat copy, so its pointers move to the stack entry rather than being
// duplicated. Without the memset, the reset would free strings that the outer run still needs.
void formstate_push() {
  Outer* o = static_cast<Outer*>(mem_alloc(sizeof(Outer), "formstate:"));
  o->state = fs;
  o->statrow = statrow;
  std::memcpy(o->hintcolors, hintcolors, sizeof o->hintcolors);
  o->ed_allow = ed_allow, o->ed_more = ed_more, o->ed_showmode = ed_showmode;
  o->ed_arrowsleave = ed_arrowsleave, o->ed_insert = ed_insert;
  o->formmode = Formmode;
  o->lastkey = scr.lastkey;
  const char* c = setcolor(nullptr);
  std::strncpy(o->colours, c ? c : "", sizeof o->colours - 1);
  o->colours[sizeof o->colours - 1] = 0;
  o->next = stack;
  stack = o;
  std::memset(&fs, 0, sizeof fs);  // the copy owns what fs held
  formstate_reset();
}

// Must pair with one formstate_push; on an empty stack it does nothing. The entries come back in
// reverse order, so nested runs have to end innermost first.
void formstate_pop() {
  Outer* o = stack;
  if (!o) return;
  stack = o->next;
  statrow = o->statrow;
  o->hintcolors[sizeof o->hintcolors - 1] = 0;
  sethintcolors(o->hintcolors[0] ? o->hintcolors : nullptr);
  ed_allow = o->ed_allow, ed_more = o->ed_more, ed_showmode = o->ed_showmode;
  ed_arrowsleave = o->ed_arrowsleave, ed_insert = o->ed_insert;
  Formmode = o->formmode;
  scr.lastkey = o->lastkey;  // the outer form goes on with its own key
  if (o->colours[0]) setcolor(o->colours);
  // The inner run's strings are freed before the outer state is copied over them. The copy hands
  // ownership back to fs, so only the stack entry itself is freed afterwards, not what its state
  // points to.
  release(&fs);
  fs = o->state;
  mem_free(o);
}


void form_status(const char* text, int wait, int quiet) { statmsg(text ? text : "", 0, "Б/Ч+", wait, quiet); }

void status_clear() { statmsg("", 0, "Б/Ч+", 0, 1); }

const char* form_colour(int k) {
  // A number outside 1 to 4 falls back to the first colour, so the array index stays valid.
  if (k < 1 || k > 4) k = 1;
  return fs.colours[k - 1] ? fs.colours[k - 1] : "Б/Ч";
}
