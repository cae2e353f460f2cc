// The keys of both lists that leave the list's own rows: F8 and F6.
#include <cstring>

#include "form/listint.h"
#include "index/ntx.h"
#include "screen/editstate.h"
#include "screen/keyboard.h"
#include "screen/status.h"
#include "table/dbf.h"

// The page for a match that is to stand in the first row: filled from
// before it when the rest of the list is shorter than the rows.
void lv_fill_page(ListView& v) {
  std::int32_t match = Dbfrecno(), num = v.num;
  int after = 0;
  while (after < v.R - 1 && lv_step(v, 1)) after++;
  Dbfgoto(match);
  v.num = num;
  int hl = after < v.R - 1 ? lv_backfill(v, v.R - 1 - after) : 1;
  v.attop = lv_isfirst();
  lv_page(v, hl);
}

// The match's row when all records fit: counted from the top.
void lv_page_from_top(ListView& v, std::int32_t match) {
  lv_gotop(v);
  int hl = 1;
  for (std::int32_t at = Dbfrecno(); at != match && hl < v.R && lv_step(v, 1); at = Dbfrecno()) hl++;
  lv_gotop(v);
  v.attop = true;
  lv_page(v, hl);
}

// F8: the query form over the list's fields, then only matching rows.
void lv_query(ListView& v, bool hint) {
  std::int32_t rec = Dbfrecno(), num = v.num;
  FormMode mode = Formmode;
  Formmode = FM_QUERY;
  Marr caps = nullptr;  // the headers of the fields, without the number's
  int nf = M_ALEN(v.fields), from = v.numw > 0 ? 2 : 1;
  for (int i = from; i <= v.nheads && i - from < nf; i++) M_AADD(&caps, v.heads[i]);
  Queryform(v.fields, caps);
  M_AFREE(&caps);
  bool run = keyis("EQ");
  if (hint) hintline(kListHint, 24, 1);
  if (!run) {
    Formmode = mode;
    if (rec) Dbfgoto(rec);
    v.num = num;
    return;
  }
  lv_clear_rows(v, 1);
  Formmode = FM_FOUND;
  if (!lv_gotop(v)) {
    v.row = 0;
    if (rec) Dbfgoto(rec);
    lv_message(v, "Нет записей по запросу !!!");
    return;
  }
  v.attop = true;
  lv_page(v, 1);
}

// The row number of the loaded record, counted from the top (only the
// numbered list needs it).
static std::int32_t number_of(ListView& v) {
  std::int32_t rec = Dbfrecno(), n = 1;
  for (lv_gotop(v); Dbfrecno() != rec && lv_step(v, 1);) n++;
  if (Dbfrecno() != rec) Dbfgoto(rec);
  return n;
}

// F6: a new card; a record added is shown in the last rows. False when the
// table is left without records.
bool lv_newcard(ListView& v, bool hint) {
  std::int32_t rec = Dbfrecno();
  FormMode mode = Formmode;
  std::int32_t tally = Dbfcount();
  Dbfblank();
  Formmode = FM_NEW;
  int changed = 0;
  Newcard(&changed);
  Formmode = mode;
  if (Dbfcount() > tally) {
    if (v.bottom < 22) {
      rests(v.under);
      v.bottom++;
      v.R++;
      v.count = Dbfcount();
      lv_box(v);
    }
    v.num = v.numw > 0 ? number_of(v) : 1;
    int hl = lv_backfill(v, v.R - 1);
    v.attop = lv_isfirst();
    lv_page(v, hl);
  } else if (rec) {
    Dbfgoto(rec);
    lv_row(v, v.row, true);
  }
  if (Dbfcount() == 0) return false;
  if (hint) hintline(kListHint, 24, 1);
  return true;
}

