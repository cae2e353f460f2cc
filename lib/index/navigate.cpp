// Stepping through an index in key order, and the top, the bottom and the
// skip over visible records within the scope.
//
// The path: every node above the current one has pos = the number (from
// 0) of the child leading down; the current node's pos is the current
// key. A climb leaves the positions of the nodes it passes untouched, so
// a step that finds no key restores the position by restoring the
// current node and its pos. Pages without keys are passed through.
#include <cstring>

#include "index/ntxint.h"
#include "support/bytes.h"
#include "support/errors.h"
#include "table/dbfint.h"

namespace {

// Leaving the subtree of node u going forward: the first ancestor with a
// key after the child it leads to.
bool climb_forward(Ntobl* ix, Uzel* u) {
  while (u != ix->top) {
    u = u->up;
    if (u->pos < u->n) {
      ix->node = u;
      return true;
    }
  }
  return false;
}

bool climb_back(Ntobl* ix, Uzel* u) {
  while (u != ix->top) {
    u = u->up;
    if (u->pos > 0) {
      u->pos--;
      ix->node = u;
      return true;
    }
  }
  return false;
}

// Node u is inner and its pos names a child: the first key of that
// subtree, or of what follows it.
bool first_below(Ntobl* ix, Uzel* u, const char* msg) {
  for (;;) {
    Uzel* d = u->down;
    ntx_load(ix, d, e_child(ntx_entry(u->page, u->pos + 1)), msg);
    d->pos = 0;
    if (ntx_leaf(d)) {
      if (d->n > 0) {
        ix->node = d;
        return true;
      }
      return climb_forward(ix, d);
    }
    u = d;
  }
}

bool last_below(Ntobl* ix, Uzel* u, const char* msg) {
  for (;;) {
    Uzel* d = u->down;
    ntx_load(ix, d, e_child(ntx_entry(u->page, u->pos + 1)), msg);
    if (ntx_leaf(d)) {
      if (d->n > 0) {
        d->pos = static_cast<std::int16_t>(d->n - 1);
        ix->node = d;
        return true;
      }
      d->pos = 0;
      return climb_back(ix, d);
    }
    d->pos = d->n;
    u = d;
  }
}

bool has_scope() { return Curarea->scope_switch != nullptr; }

// Loads the record of the current entry; its key must be the entry's.
// Going forward, the records ahead come with it, unless they came already.
std::int32_t load_current(Ntobl* ix, bool forward = false) {
  ntx_settle(ix);
  if (!ix->entry) return Dbfrecno();
  std::int32_t r = static_cast<std::int32_t>(e_recno(ix->entry));
  if (forward && !dbf_batch_holds(Curarea, r)) ntx_ahead(ix, r);
  Dbfsetrec(r);
  ntx_check_loaded(ix);
  return r;
}

// Before the first key, or after the last.
void go_first(Ntobl* ix) {
  ix->node = ix->top;
  ix->top->pos = -1;
  if (!ntx_step(ix, 1, "Ntxtop - Ошибка чтения узла...")) throw NtxDamage{};  // records but no keys
}

void go_last(Ntobl* ix) {
  ix->node = ix->top;
  ix->top->pos = ix->top->n;
  if (!ntx_step(ix, -1, "Ntxtop - Ошибка чтения узла...")) throw NtxDamage{};
}

bool in_scope(Ntobl* ix) { return !has_scope() || Dbfinscope(ntx_entry_key(ix)) != 0; }

// The last key in scope: the one before the first key above the high key
// (or above the low key without one).
bool scope_last(Ntobl* ix) {
  const char* bound = Curarea->scope_high ? Curarea->scope_high : Curarea->scope_low;
  if (!bound) bound = "";
  int len = static_cast<int>(std::strlen(bound));
  if (len > ix->keysize) len = ix->keysize;
  ntx_bound(ix, bound, len, true, "Ntxtop - Ошибка чтения узла...");
  if (!ntx_step(ix, -1, "Ntxtop - Ошибка чтения узла...")) return false;
  return in_scope(ix);
}

}  // namespace

bool ntx_step(Ntobl* ix, int direction, const char* msg) {
  Uzel* was = ix->node;
  std::int16_t pos = was->pos;
  bool ok;
  if (direction > 0) {
    if (ntx_leaf(was)) {
      if (pos + 1 < was->n) {
        was->pos++;
        return true;
      }
      ok = climb_forward(ix, was);
    } else if (pos < was->n) {
      was->pos++;
      ok = first_below(ix, was, msg);
    } else {
      ok = climb_forward(ix, was);  // already past the page's last child
    }
  } else {
    if (ntx_leaf(was)) {
      if (pos > 0) {
        was->pos = static_cast<std::int16_t>(pos > was->n ? was->n - 1 : pos - 1);
        if (was->pos >= 0) return true;
        was->pos = 0;
      }
      ok = climb_back(ix, was);
    } else if (pos >= 0) {
      ok = last_below(ix, was, msg);
    } else {
      ok = climb_back(ix, was);  // before the page's first child
    }
  }
  if (!ok) {
    ix->node = was;
    was->pos = pos;
  }
  return ok;
}

std::int32_t Ntxtop() {
  Ntobl* ix = ntx_ctrl();
  if (!ix || Dbfreccount() == 0) return Dbftop();
  Eofflag = Bofflag = 0;
  if (has_scope()) {
    int found = Ntxfind(Curarea->scope_low ? Curarea->scope_low : "", 1);
    bool high = Curarea->scope_high != nullptr;
    if (high && !found) {
      while (!Eofflag && !Dbfinscope(ntx_entry_key(ix))) Ntxskip(1);
    } else if (!found) {
      Eofflag = 1;
    }
  } else {
    ntx_guard(ix, [&] {
      go_first(ix);
      return load_current(ix, true);
    });
  }
  while (!Eofflag && !Dbfvisible()) Ntxskip(1);
  return Dbfrecno();
}

std::int32_t Ntxbottom() {
  Ntobl* ix = ntx_ctrl();
  if (!ix || Dbfreccount() == 0) return Dbfbottom();
  Eofflag = Bofflag = 0;
  if (has_scope()) {
    bool any = ntx_guard(ix, [&] {
      bool in = scope_last(ix);
      load_current(ix);
      return in;
    });
    Eofflag = Bofflag = 0;
    if (!any) Eofflag = 1;
  } else {
    ntx_guard(ix, [&] {
      go_last(ix);
      return load_current(ix);
    });
  }
  Bofflag = 0;
  while (!Bofflag && !Dbfvisible()) Ntxskip(-1);
  return Dbfrecno();
}

void ntx_skip_keyed(int direction) {
  if ((direction > 0 && Eofflag) || (direction < 0 && Bofflag)) return;
  Ntobl* ix = ntx_ctrl();
  // Where the skip started, to stand on again should the index have to
  // be rebuilt on the way: the loaded record by its own key when the
  // index stands on it, else the entry as it reads.
  ntx_settle(ix);
  std::uint32_t from_rec = ix->entry ? e_recno(ix->entry) : 0;
  char from_key[NTX_MAXKEY + 1];
  bool on_record = from_rec != 0 && from_rec == static_cast<std::uint32_t>(Dbfrecno());
  copy_bytes(from_key, on_record ? ix->key : ntx_entry_key(ix), static_cast<std::size_t>(ix->keysize) + 1);
  int attempt = 0;
  ntx_guard(ix, [&] {
    if (attempt++) ntx_exact(ix, from_key, from_rec, "Ntxskip - Ошибка чтения узла...");
    Eofflag = Bofflag = 0;
    bool endmark = false, begmark = false;
    int dir = direction > 0 ? 1 : -1;
    for (;;) {
      if (!ntx_step(ix, dir, "Ntxskip - Ошибка чтения узла...")) {
        if (dir > 0) Eofflag = 1;
        else Bofflag = 1;
      }
      if (!Eofflag) load_current(ix, dir > 0);
      bool scoped = in_scope(ix);
      if (Dbfvisible() && scoped) break;
      // Past the end, or out of the scope: turn back once from each side.
      if (dir > 0 && (Eofflag || !scoped)) {
        endmark = true;
        Eofflag = 0;
        dir = -1;
      } else if (dir < 0 && (Bofflag || !scoped)) {
        begmark = true;
        Bofflag = 0;
        dir = 1;
      }
      if (endmark && begmark) break;
    }
    if (endmark) Eofflag = 1;
    if (begmark) Bofflag = 1;
    return 0;
  });
}
