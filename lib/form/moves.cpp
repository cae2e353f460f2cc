// The driver's record actions: leaving a changed record, stepping by
// record and by block, deleting, and the query.
#include <cstring>

#include "form/formint.h"
#include "index/ntx.h"
#include "screen/dialogs.h"
#include "screen/editstate.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "table/dbf.h"

namespace {

// Moves the form between records and changes what it stands on, working on shared state in fs: the
// current record, its line in the block, the top record, and blocklist, the record numbers as last
// painted. Mode 0 is entry of a new record, 1 is browsing, 2 is typing a query and 3 is browsing
// its matches. settle_record writes or drops changed input; after writing a new record it sets
// fs.justwrote, which next_record needs before start_new_line opens another line. Most moves only
// set fs and leave the painting to a later paint_lines, but prev_block can paint the block itself.
bool leave_key() { return keyis("ES") || keyis("EX") || keyis("CR"); }

void wait_message(bool on) {
  if (fs.mode != FM_FOUND) return;
  if (on) form_status("Ждите...", 0, 1);
  else status_clear();
}

// Back to entry on the current line after a refused write.
int stay(FormDef* f) {
  repaint_line(f, 2);
  fs.failedwrite = 1;
  return SETTLE_STAY;
}

int drop(FormDef* f) {
  (void)f;
  // With the flag cleared, the next full paint reloads the buffers from the table; while it is
  // set, paint_lines would put the typed values back.
  fs.modified = 0;
  fs.repaint = 1;
  return SETTLE_DROPPED;
}

// If every field is carried over, the cursor goes to the form's starting field fs.np.
int first_not_carried(const FormDef* f) {
  for (int i = 1; i <= Formfields(f); i++)
    if (!flagset(f->carried, i)) return i;
  return fs.np;
}

}  // namespace

void set_mode(FormMode mode) {
  fs.mode = mode;
  Formmode = mode;
}

void repaint_line(FormDef* f, int colour) {
  if (fs.lines <= 1) return;
  SavedColours keep;
  setcolor(form_colour(colour));
  paint_lines(fs.toprec, f, fs.curline);
}

int settle_record(FormDef* f) {
  if (!fs.modified || fs.mode == FM_QUERY) return SETTLE_GO;
  std::int16_t key = scr.lastkey;
  bool leaving = keyis("ES") || keyis("EX");
  int answer;
  if (!fs.askwrite) answer = 1;
  else if (!fs.kesc && leaving) answer = 2;
  else answer = ask(nullptr, nullptr, -1, -1);
  scr.lastkey = key;
  // Esc on the question cancels the key: the changes stay on the screen.
  if (answer == 0) return SETTLE_STAY;
  if (answer == 2) return drop(f);
  bool was_new = fs.mode == FM_NEW;
  if (Formwrite(f) != 0) {
    if (!leave_key()) return stay(f);
    if (fs.kesc) {
      int a = ask("???;; Продолжить ; Выход без записи ;", nullptr, -1, -1);
      scr.lastkey = key;
      if (a == 1) return stay(f);
    }
    return drop(f);
  }
  if (was_new && fs.currec > 0) fs.justwrote = 1;
  if (was_new && !fs.single && !leave_key() && fs.currec > 0) {
    scr.lastkey = std::int16_t(keycode("MD"));
    fs.curfield = first_not_carried(f);
  }
  return SETTLE_GO;
}

// After a new record was written: it joins the block, and the next new
// record is entered on the line below.
void start_new_line(FormDef* f) {
  (void)f;
  if (fs.lines > 1 && fs.currec > 0) L_AADD(&fs.blocklist, fs.currec);
  while (llen(fs.blocklist) >= fs.lines) L_ADEL(&fs.blocklist, 1);
  fs.toprec = llen(fs.blocklist) > 0 ? fs.blocklist[1] : 0;
  goto_record(fs.currec);
  fs.currec = 0;
  fs.repaint = 1;
  fs.justwrote = 0;
  help_newrecord(1);
}

// To new-record mode below the records shown up to the current line.
static void new_below() {
  fs.prevrec = fs.currec;
  Larr above = nullptr;
  if (fs.lines > 1)
    for (int l = 1; l <= fs.curline && l <= llen(fs.blocklist); l++) L_AADD(&above, fs.blocklist[l]);
  L_AFREE(&fs.blocklist);
  fs.blocklist = above;
  while (llen(fs.blocklist) >= fs.lines) L_ADEL(&fs.blocklist, 1);
  fs.toprec = llen(fs.blocklist) > 0 ? fs.blocklist[1] : 0;
  goto_record(fs.currec);
  fs.currec = 0;
  set_mode(FM_NEW);
  fs.curfield = fs.np;
  fs.repaint = 1;
}

void next_record(FormDef* f) {
  if (!has_table() || fs.single) return;
  if (fs.mode == FM_NEW) {
    if (fs.justwrote) start_new_line(f);
    return;
  }
  goto_record(fs.currec);
  wait_message(true);
  int ok = step_record(f, +1);
  wait_message(false);
  if (!ok) {
    form_status("Это последняя запись !!!");
    goto_record(fs.currec);
    if (fs.newatend) new_below();
    return;
  }
  fs.currec = Dbfrecno();
  if (fs.lines == 1) fs.toprec = fs.currec;
  else if (fs.curline < fs.lines) fs.curline++;
  else fs.toprec = llen(fs.blocklist) >= 2 ? fs.blocklist[2] : fs.currec;
}

void prev_record(FormDef* f) {
  if (!has_table() || fs.single) return;
  if (fs.mode == FM_NEW) {
    int k = llen(fs.blocklist);
    std::int32_t back = k > 0 ? fs.blocklist[k] : fs.prevrec;
    if (!fs.newatend || back <= 0) return;
    goto_record(back);
    if (!Dbfvisible()) return;
    set_mode(FM_VIEW);
    fs.currec = back;
    fs.curline = fs.curline > 1 ? fs.curline - 1 : 1;
    if (fs.lines == 1 || k == 0) fs.toprec = back, fs.curline = 1;
    fs.repaint = 1;
    return;
  }
  goto_record(fs.currec);
  wait_message(true);
  int ok = step_record(f, -1);
  wait_message(false);
  if (!ok) {
    form_status("Это первая запись !!!");
    goto_record(fs.currec);
    return;
  }
  fs.currec = Dbfrecno();
  if (fs.lines == 1 || fs.curline <= 1) {
    fs.toprec = fs.currec;
    fs.curline = 1;
  } else {
    fs.curline--;
  }
}

// The end of a block move: on the new block's first record, or back on
// the current one with the message when there was no whole block to go to.
static void land_block(bool ok, const char* message) {
  if (!ok) {
    form_status(message);
    goto_record(fs.currec);
    return;
  }
  fs.currec = fs.toprec = Dbfrecno();
  fs.curline = 1;
}

void next_block(FormDef* f) {
  if (!has_table() || fs.single || (fs.mode != FM_VIEW && fs.mode != FM_FOUND)) return;
  goto_record(fs.toprec);
  wait_message(true);
  bool ok = true;
  int k = llen(fs.blocklist);
  if (k > 0 && fs.blocklist[1] == fs.toprec) {
    // The block as painted holds the records the steps would meet.
    ok = k == fs.lines;
    if (ok) goto_record(fs.blocklist[k]);
  } else {
    for (int l = 1; l < fs.lines && ok; l++) ok = step_record(f, +1);
  }
  wait_message(false);
  land_block(ok, "Это последний блок записей !!!");
}

void prev_block(FormDef* f) {
  if (!has_table() || fs.single || (fs.mode != FM_VIEW && fs.mode != FM_FOUND)) return;
  goto_record(fs.toprec);
  wait_message(true);
  bool ok = true;
  // The block above ends with the top record on its last line: painted
  // while stepping back, each record is read once.
  if (!fs.modified) {
    ok = paint_block_upward(f);
    wait_message(false);
    if (ok) return;
  } else {
    for (int k = 1; k < fs.lines && ok; k++) ok = step_record(f, -1);
    wait_message(false);
  }
  land_block(ok, "Это первый блок записей !!!");
}

void delete_record(FormDef* f) {
  if (!has_table() || fs.single || fs.viewonly || (fs.mode != FM_VIEW && fs.mode != FM_FOUND) || fs.currec <= 0) return;
  if (fs.delask) {
    std::int16_t key = scr.lastkey;
    int a = ask("-", nullptr, -1, -1);
    scr.lastkey = key;
    if (a != 2) return;
  }
  if (run_hook(f, "predel")) return;
  goto_record(fs.currec);
  Dbfdel();
  fs.deleted = 1;
  fs.repaint = 1;
  bool ok = step_record(f, +1);
  if (!ok) {
    fs.curline = fs.curline > 1 ? fs.curline - 1 : 1;
    ok = step_record(f, -1);
  }
  if (!ok) {
    set_mode(FM_NEW);
    L_AFREE(&fs.blocklist);
    fs.curline = 1;
    fs.curfield = fs.np;
    fs.currec = fs.toprec = 0;
    Dbfblank();
    return;
  }
  fs.currec = Dbfrecno();
  if (fs.curline == 1) fs.toprec = fs.currec;
}

void query_key(FormDef* f) {
  if (!has_table()) return;
  const int n = Formfields(f);
  if (fs.mode == FM_VIEW || fs.mode == FM_FOUND) {
    int i = fs.curfield;
    for (int k = 0; k < n && !flagset(f->queryable, i); k++) i = i < n ? i + 1 : 1;
    if (!flagset(f->queryable, i)) {
      form_status("Нет полей запроса !");
      return;
    }
    if (fs.mode == FM_VIEW) fs.queryrec = fs.currec;
    fs.curfield = i;
    set_mode(FM_QUERY);
  } else if (fs.mode == FM_QUERY) {
    form_status("Ждите...", 0, 1);
    for (int i = 1; i <= n; i++) {
      STRCPY(&f->query_values[i], f->values[i]);
      RTRIM(f->query_values[i]);
      STRSIM(&f->values[i], fieldlen(f, i), ' ');
    }
    for (int l = 1; l <= fs.lines; l++) paint_lines(fs.toprec, f, l);
    set_mode(FM_FOUND);
    Ntxtop();
    bool found = !Dbfeof() && Dbfreccount() > 0 && Dbfvisible() && matches_query(f);
    if (!found && !Dbfeof() && Dbfreccount() > 0) found = step_record(f, +1);
    if (!found) {
      set_mode(FM_QUERY);
      goto_record(fs.queryrec);
      form_status("Нет записей по запросу !!!");
    } else {
      status_clear();
      fs.currec = fs.toprec = Dbfrecno();
    }
  } else {
    return;
  }
  fs.curline = 1;
  fs.repaint = 1;
}
