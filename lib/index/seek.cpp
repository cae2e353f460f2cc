// Searching an index: seeking a key or a leading part of one, and putting
// the index on the entry of a given record.
#include <cstring>

#include "index/ntxint.h"
#include "screen/dialogs.h"
#include "screen/editstate.h"
#include "screen/screen.h"
#include "support/errors.h"

std::uint8_t Ntxfound = 0;

int ntx_cmp(const char* e, const char* text, int len, std::uint32_t recno) {
  int c = std::memcmp(e_key(e), text, len);
  if (c != 0 || recno == 0) return c;
  std::uint32_t r = e_recno(e);
  return r < recno ? -1 : r > recno ? 1 : 0;
}

namespace {

// First entry (1 ... n + 1) of the page not below (or above) the target.
int page_bound(const char* page, int n, const char* text, int len, std::uint32_t recno, bool upper) {
  int lo = 1, hi = n + 1;
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    int c = ntx_cmp(ntx_entry(page, mid), text, len, recno);
    if (upper ? c <= 0 : c < 0) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

// Descends towards the target; every node on the way gets pos = the
// child taken. Returns the deepest node whose entry at pos is at or above
// the target (the answer), or null.
Uzel* descend(Ntobl* ix, const char* text, int len, std::uint32_t recno, bool upper, bool stop_equal,
              const char* msg, bool* equal) {
  Uzel* u = ix->top;
  Uzel* best = nullptr;
  *equal = false;
  ntx_load(ix, u, ntx_root(ix), msg);
  for (;;) {
    int i = page_bound(u->page, u->n, text, len, recno, upper);
    u->pos = static_cast<std::int16_t>(i - 1);
    if (i <= u->n) {
      best = u;
      if (stop_equal && ntx_cmp(ntx_entry(u->page, i), text, len, recno) == 0) {
        *equal = true;
        return u;
      }
    }
    if (ntx_leaf(u)) return best;
    ntx_load(ix, u->down, e_child(ntx_entry(u->page, i)), msg);
    u = u->down;
  }
}

Uzel* bottom(Ntobl* ix) {
  Uzel* u = ix->top;
  while (u->down) u = u->down;
  return u;
}

// Texts of the window stop at its right edge: what is written outside
// the saved rectangle would stay on the screen after it closes.
int wprint(int row, int col, const char* text, int max = 80) {
  int room = 61 - col;
  return vprint(row, col, text, max < room ? max : room);
}

void warn_missing(Ntobl* ix, const char* key) {
  SavedColours colours;
  int len = static_cast<int>(std::strlen(key));
  if (len > ix->keysize) len = ix->keysize;
  SavedBlock saved = saves(8, 10, 21, 60);
  setcolor("Б/Ч");
  vbox(8, 10, 21, 60, 1, ' ');
  setcolor("Б/Ч+*");
  wprint(9, 20, "Внимание !!!");
  setcolor("Б/Ч");
  wprint(10, 12, "Пожалуйста запишите данные этого сообщения");
  wprint(11, 12, " и передайте сопровождающему программисту");
  wprint(12, 12, "-------------------------------------------------");
  int c = wprint(13, 12, "Файлы:");
  c = wprint(13, c, Dbfname());
  c = wprint(13, c, "+");
  wprint(13, c, ix->name);
  Dstr t = nullptr;
  c = wprint(14, 12, "N зап.");
  wprint(14, c + 1, LTOS(static_cast<std::uint32_t>(Dbfrecno()), &t, 6, '0'));
  c = wprint(15, 12, "Поиск:");
  c = wprint(15, c + 1, key, len);
  wprint(15, c, "#");
  Uzel* u = ix->node;
  bool on = u && u->pos >= 0 && u->pos < u->n;
  c = wprint(16, 12, "Остан:");
  if (on) wprint(16, c + 1, e_key(ntx_cur_entry(u)), len);
  c = wprint(17, 14, "&rn=");
  wprint(17, c, LTOS(on ? e_recno(ntx_cur_entry(u)) : 0, &t, 6, '0'));
  c = wprint(18, 14, "Кол-во записей базы=");
  wprint(18, c, LTOS(static_cast<std::uint32_t>(Dbfreccount()), &t, 6, '0'));
  c = wprint(19, 14, "Режим работы=");
  char mode[3] = {static_cast<char>('0' + Formmode % 10), ';', 0};
  wprint(19, c, mode);
  wprint(20, 12, "Что вы делали в этот момент?");
  STRFREE(&t);
  errtone();
  anykey();
  rests(saved);
}

// An index without keys: right for an empty table, damage for any other.
bool no_keys(Ntobl* ix) {
  if (ix->top->n != 0 || !ntx_leaf(ix->top)) return false;
  if (Dbfreccount() > 0) throw NtxDamage{};
  return true;
}

}  // namespace

bool ntx_bound(Ntobl* ix, const char* text, int len, bool upper, const char* msg) {
  bool equal;
  Uzel* u = descend(ix, text, len, 0, upper, false, msg, &equal);
  if (u) {
    ix->node = u;
    ntx_settle(ix);
    return true;
  }
  // Nothing at or above the target: after the last key.
  Uzel* b = bottom(ix);
  b->pos = b->n;
  ix->node = b;
  ix->entry = nullptr;
  return false;
}

bool ntx_exact(Ntobl* ix, const char* key, std::uint32_t recno, const char* msg) {
  char full[NTX_MAXKEY + 1];
  int k = ix->keysize;
  int n = static_cast<int>(std::strlen(key));
  if (n > k) n = k;
  std::memcpy(full, key, n);
  std::memset(full + n, ' ', k - n);
  bool equal;
  Uzel* u = descend(ix, full, k, recno, false, true, msg, &equal);
  if (equal) {
    ix->node = u;
  } else {
    // Where the search ended: the leaf, on the nearest key it holds.
    Uzel* b = bottom(ix);
    if (b->pos >= b->n) b->pos = static_cast<std::int16_t>(b->n > 0 ? b->n - 1 : 0);
    ix->node = b;
  }
  ntx_settle(ix);
  return equal;
}

int Ntxfind(const char* text, int load) {
  Ntxfound = 0;
  Ntobl* ix = ntx_ctrl();
  if (!ix) return 0;
  if (!text) text = "";
  int len = static_cast<int>(std::strlen(text));
  if (len > ix->keysize) len = ix->keysize;
  bool any = ntx_guard(ix, [&] {
    if (no_keys(ix)) return false;
    // Above every key: on the last one.
    if (!ntx_bound(ix, text, len, false, "Ntxfind - Ошибка чтения узла...") &&
        !ntx_step(ix, -1, "Ntxfind - Ошибка чтения узла..."))
      return false;
    ntx_settle(ix);
    if (load) {
      // The record found must have the key it was found by.
      Dbfsetrec(static_cast<std::int32_t>(e_recno(ix->entry)));
      ntx_check_loaded(ix);
    }
    return true;
  });
  if (!any) return 0;
  ntx_settle(ix);
  int found = std::memcmp(e_key(ix->entry), text, len) == 0;
  Ntxfound = static_cast<std::uint8_t>(found);
  if (!load) return found;
  // A record found: neither end flag of an earlier skip holds any more
  // (a beginning flag left set would keep the next skip back from moving).
  Eofflag = Bofflag = 0;
  int answer = found && Dbfvisible();
  if (found) {
    while (!Eofflag && !Dbfvisible()) Ntxskip(1);
    ntx_settle(ix);
    if (!Eofflag && ix->entry && std::memcmp(e_key(ix->entry), text, len) == 0) answer = 1;
  }
  Ntxfound = static_cast<std::uint8_t>(answer);
  return answer;
}

void Ntxgorec(const char* key, std::int32_t recno) { ntx_gorec(ntx_ctrl(), key, recno); }

void ntx_gorec(Ntobl* ix, const char* key, std::int32_t recno) {
  if (!ix || ix->handle < 0) return;
  if (!key) key = "";
  bool hit = ntx_guard(ix, [&] {
    if (no_keys(ix)) return true;  // an empty table: nothing to stand on
    return ntx_exact(ix, key, static_cast<std::uint32_t>(recno), "Ntxgorec - Ошибка чтения узла...");
  });
  if (!hit) warn_missing(ix, key);
}
