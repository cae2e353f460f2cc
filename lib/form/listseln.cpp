// Sellistn: the browse list that hands back a record number, with the
// letter search and the digit keys.
#include <cstdlib>
#include <cstring>

#include "form/listint.h"
#include "index/ntx.h"
#include "screen/dialogutil.h"
#include "screen/editstate.h"
#include "screen/keyboard.h"
#include "screen/status.h"
#include "support/dstr.h"
#include "table/dbf.h"

// A Cyrillic letter of code page 866.
static bool cyrillic(int k) { return (k >= 0x80 && k <= 0xAF) || (k >= 0xE0 && k <= 0xEF); }

// The first page around the start record (already loaded).
static void open_at(ListView& v) {
  if (v.count > v.R) lv_fill_page(v);
  else lv_page_from_top(v, Dbfrecno());
}

// Seeks the upper-cased letter in the controlling index.
static void letter(ListView& v, int key) {
  if (!Ntxexpr()) return;  // record order: there is nothing to seek in
  char text[2] = {char(UPCHAR(key)), '\0'};
  std::int32_t rec = Dbfrecno();
  if (Ntxfind(text, 1) && (Querymatch(v.fields) || lv_step(v, 1))) {
    lv_clear_rows(v, 1);
    v.attop = lv_isfirst();
    lv_page(v, 1);
    return;
  }
  if (rec) Dbfgoto(rec);
  lv_message(v, "Нет записей !!!");
}

// The digit keys move as the arrows do.
static int digit_move(int k) {
  switch (k) {
    case '2': return 1;
    case '8': return 2;
    case '3': return 3;
    case '9': return 4;
  }
  return 0;
}

std::int32_t Sellistn(int top, int left, int bottom, int right, const char* fields, const char* start, int nohint,
                      const char* headers, const char* title) {
  ListScope scope;

  ListView v;
  lv_setup(v, top, left, bottom, right, fields, headers);
  if (v.nheads > M_ALEN(v.fields)) v.nheads = M_ALEN(v.fields);
  v.title = lv_none(title) ? nullptr : title;
  if (!nohint) hintline(kListHint, 24, 1);
  v.count = Dbfcount();
  lv_geometry(v, v.heads != nullptr);
  lv_box(v);

  std::int32_t n = lv_none(start) ? 0 : std::int32_t(std::strtol(start, nullptr, 10));
  v.num = 1;
  if (n > 0) {
    Dbfgoto(n);
    if (Dbfeof()) lv_gotop(v);  // past the last record: from the top
    open_at(v);
  } else {
    if (Dbfeof()) Ntxtop();
    v.attop = !Dbfeof() && lv_isfirst();
    lv_page(v, 1);
  }

  std::int32_t result = 0;
  for (;;) {
    int k = inkey(0);
    lv_unmessage(v);
    int what = lv_movekey();
    if (!what) what = digit_move(k);
    if (keyis("NF")) {
      if (v.row) {
        result = Dbfrecno();
        break;
      }
      errtone();
    } else if (keyis("ES") || keyis("EX")) {
      break;
    } else if (what) {
      lv_move(v, what);
    } else if (keyis("EQ")) {
      lv_query(v, !nohint);
    } else if (keyis("CR")) {
      if (!lv_newcard(v, !nohint)) break;
    } else if (cyrillic(k)) {
      letter(v, k);
    }
  }
  lv_free(v, 0);
  return result;
}
