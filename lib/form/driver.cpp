// The form driver: start of a run, the main loop that dispatches the key
// the field loop hands back, and the end of a run.
#include <cstring>
#include <initializer_list>

#include "form/formint.h"
#include "index/ntx.h"
#include "screen/dialogs.h"
#include "screen/editstate.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/status.h"
#include "support/edition.h"
#include "support/memory.h"
#include "table/dbf.h"

// Text for the status line at the start of the next run; start shows it once and frees it.
Dstr Formnotice = nullptr;

namespace {

// The line editor and the status line read their own globals, so the run's settings are copied
// there before the form is prepared.
void lower_settings() {
  statrow = fs.msgrow;
  if (fs.hintcol && *fs.hintcol) sethintcolors(fs.hintcol);
  ed_showmode = fs.showtitle;
  ed_more = fs.contmark;
  ed_arrowsleave = fs.lrout;
}

void show_titles() {
  // The lists count from 1 and the modes from 0, so mode 0 uses entry 1.
  int m = fs.mode + 1;
  if (!fs.nohelp) keyhints(fs.helps[m] ? fs.helps[m] : "", 24);
  for (int i = 1; i <= mlen(fs.extrahelps); i++) {
    const char* v = fs.extrahelps[i];
    Marr it = nullptr;
    int n = STRSPLIT(v, &it, ';');
    // Item 2 is the row and item 3 the mode. The text to show begins at the ninth character, so
    // what stands before it must fill exactly eight.
    if (n >= 3 && STRTOI(it[3]) == fs.mode) {
      int row = STRTOI(it[2]);
      if (row >= 0 && row <= 24) hintline(v + 8, row, 1);
    }
    M_AFREE(&it);
  }
  if (fs.showtitle) {
    const char* t = fs.titles[m] ? fs.titles[m] : "";
    setcolor(ISZERO(t) ? "Б/Ч" : "Б/Г+");
    vprint(0, 0, t, 80);
  }
}

// Start of a run on the prepared form: scope and filter, the first
// record and mode, the screen and the help line, before the main loop.
void start(FormDef* f, FormDef** hand) {
  if (has_table()) {
    // The scope is set only when the current index slot has an open file behind it.
    if (fs.scope && *fs.scope && Curslot && Curslot->ctrl && Curslot->ctrl->handle >= 0) Dbfscope(fs.scope);
    if (fs.filter && *fs.filter) {
      statmsg("Ждите...", 0, "Б/Ч+*", 0, 1);
      Dbffilter(fs.filter);
      Ntxtop();
      status_clear();
    }
    if (fs.fz > 0) Dbfgoto(fs.fz);
  }
  fs.currec = has_table() || fs.single ? Dbfrecno() : 0;
  L_AFREE(&fs.blocklist);
  // A filter that passes no record leaves the table at its end, which counts as empty even if
  // Dbfreccount is above 0.
  bool empty = has_table() && (Dbfeof() || Dbfreccount() == 0);
  if (has_table() && (fs.startnew || empty)) {
    set_mode(FM_NEW);
    // The CR key goes back to this record from new-record mode. With 0 there is none to return to,
    // and dispatch stays in that mode.
    fs.prevrec = empty ? 0 : fs.currec;
    if (empty) {
      help_newrecord(0);
      fs.currec = fs.toprec = 0;
      Dbfblank();
      if (fs.viewonly) {
        form_status("Нет записей для просмотра");
        inkey(0);
        // This skips the start trigger, the main loop and the end trigger, so the run goes
        // straight to finish.
        fs.loadonly = 1;
      }
    } else {
      Ntxbottom();
      fs.currec = Dbfrecno();
      // A multi-line form lists the last record of the table, so that it stands above the new
      // entry.
      if (fs.lines > 1) L_AADD(&fs.blocklist, fs.currec);
    }
  }
  set_mode(fs.mode);
  fs.toprec = fs.mode == FM_NEW ? (llen(fs.blocklist) ? fs.blocklist[1] : 0) : fs.currec;
  if (fs.pz > 0) fs.toprec = fs.pz;
  if (fs.acex || fs.nfex) set_mode(FM_VIEW);
  if (!fs.loadonly && f->start_trigger && *f->start_trigger) {
    std::int16_t out = 0;
    call_trg(f, f->start_trigger, &out);
  }
  fs.curfield = fs.np;
  fs.curline = fs.nb <= fs.lines ? fs.nb : 1;
  fs.repaint = 1;
  fs.modified = 0;
  // No record has the number -1, so field_loop is sure to paint on its first pass.
  fs.lastpainted = -1;
  fs.firstscroll = 1;
  if (fs.autolayout) {
    while (fs.curfield <= Formfields(f) && flagset(f->frozen, fs.curfield)) fs.curfield++;
    if (fs.curfield > Formfields(f)) fs.curfield = fs.np;
    fs.firstscroll = fs.curfield;
  }
  // The caller's earlier form supplies the starting values and is freed here, which leaves the
  // pointer free for finish to store the new form in.
  if (hand && *hand) {
    FormDef* h = *hand;
    for (int i = 1; i <= Formfields(f) && i <= mlen(h->values); i++) set_value(f, i, h->values[i]);
    Formfree(hand);
  }
  if (!fs.nrsc) status_clear();
  // This comes after the status line is cleared, which would otherwise wipe the notice.
  if (Formnotice) {
    form_status(Formnotice);
    STRFREE(&Formnotice);
  }
}

// A binding that inserted a record in front of the one being edited has
// moved it one place up: its changes still belong to it.
void follow_insert(std::int32_t count) {
  // Example: record 5 of 10 is being edited and a trigger inserts one at 3. The count is now 11
  // and the table stands on 3, so the edited record becomes 6, and listed numbers from 3 up grow
  // by one. Any other change of the count is not followed.
  if (!has_table() || fs.mode == FM_NEW || fs.currec <= 0) return;
  if (Dbfreccount() == count + 1 && Dbfrecno() <= fs.currec) {
    fs.currec++;
    for (int l = 1; l <= llen(fs.blocklist); l++)
      if (fs.blocklist[l] >= Dbfrecno()) fs.blocklist[l]++;
    if (fs.toprec >= Dbfrecno()) fs.toprec++;
  }
}

// A key that leaves the current record: movement, query and leave keys.
bool leaving_key() {
  for (const char* m : {"ES", "EX", "CR", "EQ", "DR", "MU", "MD", "NS", "PS", "SD", "SU", "NF", "PF"})
    if (keyis(m)) return true;
  return false;
}

// Writes the record; a refused write goes back to entry on the line.
bool write_or_stay(FormDef* f) {
  if (Formwrite(f) == 0) return true;
  repaint_line(f, 2);
  // Tells the main loop to skip the early key triggers on the next pass, since this key has
  // already been handled.
  fs.failedwrite = 1;
  return false;
}

// The dispatch of one key; returns true when the form ends.
bool dispatch(FormDef* f) {
  // Keys that work on the current record come first. The leaving keys follow, and they act only
  // after settle_record has dealt with pending changes. Returning false sends control back to the
  // field loop.
  if ((keyis("AC") && fs.acex) || (keyis("NF") && fs.nfex)) return write_or_stay(f);
  if (keyis("AC") && fs.noopen && fs.noclose) return true;
  repaint_line(f, 3);
  bool block = fs.lines > 1;
  if (keyis("OF")) {
    if (fs.noins || fs.single || fs.viewonly || !block || !has_table() || (fs.mode != FM_VIEW && fs.mode != FM_FOUND)) return false;
    if (settle_record(f) == SETTLE_STAY) return false;
    if (run_hook(f, "preins")) return false;
    // Settling the record and the hook may both move the table, so it is put back before the
    // insert.
    goto_record(fs.currec);
    std::int32_t at = fs.currec;
    Dbfblank();
    Dbfinsert(at);
    fs.currec = Dbfrecno();
    // An insert on the first line pushes the old top record down, so the block must now start at
    // the new one.
    if (fs.curline == 1) fs.toprec = fs.currec;
    fs.repaint = 1;
    return false;
  }
  if (keyis("RD")) {
    if (settle_record(f) == SETTLE_STAY) return false;
    rests(fs.savedwindow);
    // The window is saved again after it is restored, so that the next RD has a block to put back.
    fs.savedwindow = saves(fs.window[0], fs.window[1], fs.window[2], fs.window[3]);
    fs.repaint = 1;
    return false;
  }
  if (keyis("CT")) {
    if (fs.viewonly || !fs.modified || fs.mode == FM_QUERY) return false;
    // Noted before the write, so the test below does not depend on what writing does to the mode.
    bool was_new = fs.mode == FM_NEW;
    if (!write_or_stay(f)) return false;
    fs.modified = 0;
    form_status("Записано !", 0, 1);
    if (was_new && has_table() && fs.currec > 0) {
      // After a new record is saved the form behaves as if MD had been pressed and opens a fresh
      // line. fs.justwrote makes a following MD do the same instead of moving through the table.
      scr.lastkey = std::int16_t(keycode("MD"));
      fs.justwrote = 1;
      start_new_line(f);
      fs.curfield = fs.np;
      fs.firstscroll = 1;
    }
    return false;
  }
  if (!leaving_key()) return false;
  int settled = settle_record(f);
  if (settled == SETTLE_STAY) return false;
  if (keyis("ES") || keyis("EX")) return true;
  // With fs.acex set the form may be left but not moved through, so the remaining keys just sound
  // a tone.
  if (fs.acex) {
    errtone();
    return false;
  }
  if (keyis("CR")) {
    if (fs.mode == FM_VIEW && !fs.single && !fs.viewonly) {
      fs.prevrec = fs.currec;
      L_AFREE(&fs.blocklist);
      Ntxbottom();
      if (fs.lines > 1 && !Dbfeof() && Dbfreccount() > 0) L_AADD(&fs.blocklist, Dbfrecno());
      // 0 marks a record not yet in the table; goto_record and follow_insert both ignore it.
      fs.currec = 0;
      set_mode(FM_NEW);
      fs.curfield = fs.np;
      fs.toprec = llen(fs.blocklist) ? fs.blocklist[1] : 0;
      fs.repaint = 1;
      return false;
    }
    if (fs.mode == FM_NEW) {
      goto_record(fs.prevrec);
      // The return needs a record that still exists and is visible; otherwise the form stays in
      // new-record mode.
      if (fs.prevrec > 0 && Dbfvisible() && !Dbfeof()) {
        set_mode(FM_VIEW);
        fs.currec = fs.prevrec;
      }
      fs.curline = 1;
      fs.toprec = fs.currec;
      fs.repaint = 1;
      return false;
    }
    if ((fs.mode == FM_QUERY || fs.mode == FM_FOUND) && !fs.single) {
      set_mode(FM_VIEW);
      fs.currec = fs.queryrec;
      goto_record(fs.currec);
      fs.curline = 1;
      fs.toprec = fs.currec;
      fs.repaint = 1;
    }
    return false;
  }
  if (fs.justwrote && fs.mode == FM_NEW && keyis("MD")) {
    start_new_line(f);
    return false;
  }
  if ((keyis("SD") || keyis("SU")) && has_table() && !fs.single && fs.ncud && (fs.mode == FM_VIEW || fs.mode == FM_FOUND)) {
    if (keyis("SD")) Ntxbottom();
    else Ntxtop();
    fs.currec = fs.toprec = Dbfrecno();
    fs.curline = 1;
    return false;
  }
  // On a one-line form a block is a single record, so NS acts as MD and PS as MU.
  if (keyis("MD") || (keyis("NS") && !block)) next_record(f);
  else if (keyis("NS")) next_block(f);
  else if (keyis("PS") && block) prev_block(f);
  else if (keyis("MU") || keyis("PS")) prev_record(f);
  else if (keyis("DR")) delete_record(f);
  else if (keyis("EQ")) query_key(f);
  // A dropped record may still be on the screen, so the lines are painted again.
  if (settled == SETTLE_DROPPED) fs.repaint = 1;
  return false;
}

void finish(FormDef** fp, FormDef** hand) {
  FormDef* f = *fp;
  // Triggers may have selected another work area; packing and closing must work on the form's own.
  if (fs.area) Dbfselect(fs.area);
  if (fs.deleted && fs.pack && has_table()) {
    SavedBlock b = msgbox("Минуточку...Упакуемся...", "Б/С+,Ж/С+", 0, -1, -1);
    Dbfpack();
    // Packing counts as a write, so the caller sees a changed table in the result.
    fs.written = 1;
    rests(b);
  }
  // The trigger runs before the table is closed, so it can still read the records.
  if (!fs.loadonly && f && f->end_trigger && *f->end_trigger) {
    std::int16_t out = 0;
    call_trg(f, f->end_trigger, &out);
  }
  if (fs.area && !fs.single && !fs.noclose) {
    Dbfselect(fs.area);
    Dbf_close(fs.area);
  }
  // Either the caller takes over the form or it is freed here; in both cases *fp no longer refers
  // to it.
  if (hand) *hand = f;
  else Formfree(fp);
  *fp = nullptr;
  if (fs.savedscreen) {
    if (fs.nrsc) dropsave(fs.savedscreen);
    else rests(fs.savedscreen);
    fs.savedscreen = nullptr;
  }
}

}  // namespace

// The work area current when the run began is current again after it,
// so that a form run from a trigger leaves the outer form's table current.
static void reselect(Dstr* area) {
  // An empty name means no work area was current before the run, so there is nothing to select.
  if (*area && **area) Dbfselect(*area);
  STRFREE(area);
}

// Returns -1 when the form can't be prepared. Otherwise the result is fs.written plus the negated
// out value of a key trigger that ended the run: out -3 with fs.written at 1 gives 4. Every exit
// after formstate_push must pop the state and reselect the outer area, because a trigger can start
// a run inside another.
int Formrun(const char* formstring, FormDef** hand) {
  Dstr outer = nullptr;
  STRCPY(&outer, Dbfname());
  formstate_push();
  formstring_parse(formstring);
  lower_settings();
  help_defaults();
  rpath_read();
  FormDef* f = nullptr;
  if (form_prepare(&f) != 0) {
    if (fs.area && !fs.single && !fs.noclose && !fs.noopen) Dbf_close(fs.area);
    Formfree(&f);
    if (fs.savedscreen) rests(fs.savedscreen), fs.savedscreen = nullptr;
    formstate_pop();
    reselect(&outer);
    return -1;
  }
  // The form is prepared but not edited. Any form the caller passed in is freed before its pointer
  // is overwritten.
  if (fs.noread) {
    if (hand) {
      Formfree(hand);
      *hand = f;
    } else {
      Formfree(&f);
    }
    formstate_pop();
    reselect(&outer);
    return 0;
  }
  start(f, hand);
  int result = 0;
  bool first = true;
  bool titles = true;
  while (!fs.loadonly) {
    if (titles || fs.repaint) show_titles();
    titles = false;
    // On the first pass no key has come from this form yet, so there is nothing for the early
    // triggers to look at.
    if (!first && !fs.failedwrite && f->early_key_triggers) {
      std::int16_t out = 0;
      Keytrg(f, f->early_key_triggers, &out, keynamei(keyindex(scr.lastkey)));
      if (out < 0) {
        result = -out;
        break;
      }
    }
    first = false;
    fs.failedwrite = 0;
    if (edition() == Edition::flatin)
      if (fs.curfield > Formfields(f)) fs.curfield = 1;
    FormMode mode_before = fs.mode;
    field_loop(f, fs.toprec);
    status_clear();
    if (edition() == Edition::flatin)
      if (fs.noedit) break;
    if (f->key_triggers) {
      std::int16_t out = 0;
      // Counted before the triggers run, so that follow_insert can tell whether one of them added
      // a record.
      std::int32_t count = has_table() ? Dbfreccount() : 0;
      Keytrg(f, f->key_triggers, &out, keynamei(keyindex(scr.lastkey)));
      follow_insert(count);
      if (out < 0) {
        result = -out;
        break;
      }
      if (out > 0) {
        std::int16_t key = scr.lastkey;
        // A positive out value uses up the key. The record is settled as if RD had been pressed,
        // then the real key is put back, and dispatch is not called for it.
        scr.lastkey = std::int16_t(keycode("RD"));
        std::int32_t at = has_table() ? Dbfrecno() : 0;
        int settled = settle_record(f);
        scr.lastkey = key;
        if (settled == SETTLE_STAY) continue;
        // Settling may move the table, so it returns to the record the trigger chose, which then
        // becomes current.
        goto_record(at);
        if (has_table() && fs.mode != FM_NEW) fs.currec = Dbfrecno();
        // Values 1 to 8 make that record the first line and repaint; larger ones leave the line
        // and the top record as they are.
        if (out <= 8) {
          if (fs.mode != FM_NEW) fs.toprec = fs.currec;
          fs.curline = 1;
          fs.repaint = 1;
        }
        titles = true;
        continue;
      }
    }
    if (dispatch(f)) break;
    if (fs.mode != mode_before) titles = true;
  }
  finish(&f, hand);
  // Must be read before formstate_pop, which brings back the outer run's state.
  result += fs.written;
  formstate_pop();
  reselect(&outer);
  return result;
}
