// Sellist: the browse list with row numbers, queries and new cards.
#include <cstring>

#include "form/listint.h"
#include "index/ntx.h"
#include "screen/dialogutil.h"
#include "screen/editstate.h"
#include "screen/keyboard.h"
#include "screen/status.h"
#include "support/decimal.h"
#include "support/dstr.h"
#include "table/dbf.h"

// The controlling index's key expression begins with the field (its first
// item before a "+").
static bool index_leads_with(const char* field) {
  // Without a key expression the answer is false, which sends open_at to the scan.
  const char* expr = Ntxexpr();
  if (!expr) return false;
  const char* plus = std::strchr(expr, '+');
  Dstr first = nullptr;
  // For "NAME+CITY" this takes the first 4 characters, "NAME".
  SUBSTR(expr, &first, 1, plus ? int(plus - expr) : int(std::strlen(expr)));
  bool same = STRICMPB(first ? first : "", field) == 0;
  STRFREE(&first);
  return same;
}

static bool value_is(const char* field, const char* value) {
  // Getfld has to come first, since fldtype then describes this field.
  const char* v = Getfld(field, 0);
  return fldtype == 'N' ? szsravn(v, value) == 0 : STRCMPB(v, value) == 0;
}

// Positions by a start text FIELD=VALUE and draws the first page.
static void open_at(ListView& v, const char* field, const char* value) {
  // A seek cannot tell how many records stand before the match, so a list with row numbers has to
  // scan even when the index would fit.
  if (v.numw > 0 || !index_leads_with(field)) {
    // By a scan: the record's row number comes with it.
    int n = 1;
    bool found = false;
    for (Ntxtop(); !Dbfeof(); n++) {
      if (value_is(field, value)) {
        found = true;
        break;
      }
      Ntxskip(1);
    }
    // With 10 rows, a match at number 14 opens a page of its own, while one at 7 is highlighted in
    // row 7 of the first page. When nothing is found, row 1 is highlighted.
    if (found && n > v.R) {
      v.num = n;
      lv_fill_page(v);
      return;
    }
    lv_gotop(v);
    v.attop = true;
    lv_page(v, found ? n : 1);
    return;
  }
  Dstr key = nullptr;
  STRCPY(&key, value);
  // Fldnum comes first so that fldtype belongs to this field; the filling changes the copy, not
  // the caller's text.
  if (Fldnum(field) && fldtype == 'N') ZEROFILL(key);
  bool found = Ntxfind(key, 1) != 0;
  STRFREE(&key);
  if (!found) {
    lv_gotop(v);
    v.attop = true;
    lv_page(v, 1);
  } else if (v.count > v.R) {
    lv_fill_page(v);
  } else {
    lv_page_from_top(v, Dbfrecno());
  }
}

int Sellist(int top, int left, int bottom, int right, const char* fields, const char* start, int plain,
            const char* headers, const char* title, int keep) {
  // Created before the hint line is drawn, so that it saves the old row 24; its destructor puts
  // everything back on return.
  ListScope scope;

  ListView v;
  lv_setup(v, top, left, bottom, right, fields, headers);
  // "*4" sets a number column 4 wide and is then removed, leaving only field names in the list.
  // The headers keep their first text for that column.
  if (M_ALEN(v.fields) >= 1 && v.fields[1] && v.fields[1][0] == '*') {
    v.numw = STRTOI(v.fields[1] + 1);
    if (v.numw < 0) v.numw = 0;
    M_ADEL(&v.fields, 1);
  }
  v.title = lv_none(title) ? nullptr : title;
  if (!plain) hintline(kListHint, 24, 1);

  v.count = Dbfcount();
  // Taken before the scope count below moves the record pointer.
  std::int32_t current = Dbfeof() ? 0 : Dbfrecno();
  if (Curarea && Curarea->scope_switch) {
    // Counting a scope is capped: opening must not walk a big table.
    v.count = 0;
    // The cap exceeds the 21 rows a box can hold, so count > R still shows that the list
    // overflows.
    for (Ntxtop(); !Dbfeof() && v.count < 25; Ntxskip(1)) v.count++;
    Ntxtop();
  }
  lv_geometry(v, v.heads != nullptr);
  lv_box(v);

  const char* eq = start ? std::strchr(start, '=') : nullptr;
  if (eq) {
    Dstr field = nullptr;
    SUBSTR(start, &field, 1, int(eq - start));
    open_at(v, field ? field : "", eq + 1);
    STRFREE(&field);
  } else {
    if (current) Dbfgoto(current);
    else Ntxtop();
    v.num = 1;
    // On an empty table v.row stays 0, and Enter then only sounds the tone.
    if (!Dbfeof()) {
      v.attop = lv_isfirst();
      lv_page(v, 1);
    }
  }

  int result = 0;
  for (;;) {
    inkey(0);
    lv_unmessage(v);
    if (keyis("NF")) {
      if (v.row) {
        result = 1;
        break;
      }
      errtone();
    } else if (keyis("ES") || keyis("EX")) {
      break;
    } else if (int what = lv_movekey()) {
      lv_move(v, what);
    } else if (!plain && keyis("EQ")) {
      lv_query(v, true);
    } else if (!plain && keyis("CR")) {
      // The list closes when the table has no records left.
      if (!lv_newcard(v, true)) break;
    }
  }
  lv_free(v, keep);
  return result;
}
