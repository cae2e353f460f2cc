// Form strings: items separated by ";", each tested against every option.
#include <cstring>

#include "form/formint.h"
#include "support/edition.h"
#include "table/dbf.h"

namespace {

bool is(const char* item, const char* keyword) { return STRICMPB(item, keyword) == 0; }

// The item begins with the letters of prefix, without regard to case.
bool starts(const char* item, const char* prefix) {
  // An item shorter than the prefix fails at its closing zero, so "V" does not begin with "VI".
  for (; *prefix; prefix++, item++)
    if (!*item || UPCHAR(*item) != UPCHAR(*prefix)) return false;
  return true;
}

// Skips a keyword and its separator without checking what the separator is: from("FZ:5", 3) is
// "5". An item that is too short gives an empty text instead of a pointer past its end.
const char* from(const char* item, std::size_t k) { return std::strlen(item) >= k ? item + k : ""; }

// The table name of an item: the extension of its last component cut.
void table_name(const char* prefix, const char* text) {
  Dstr base = nullptr;
  dbf_basename(text, &base);
  if (prefix) STRCPYV(&fs.table, prefix, "\\", base ? base : "", nullptr);
  else STRCPY(&fs.table, base ? base : "");
  STRFREE(&base);
}

void prefixed_indexes(const char* text) {
  Marr names = nullptr;
  int n = STRSPLIT(text, &names, '*');
  // The list is built by appending, so the old value has to go first. With the prefix P, "A*B"
  // becomes "P\A*P\B".
  STRFREE(&fs.indexes);
  for (int i = 1; i <= n; i++) {
    if (i > 1) STRADD(&fs.indexes, "*");
    STRADDV(&fs.indexes, fs.tabprefix ? fs.tabprefix : "", "\\", names[i], nullptr);
  }
  M_AFREE(&names);
}

void window(const char* text) {
  Marr items = nullptr;
  // With fewer than four numbers the window keeps its earlier value, which is the whole screen
  // 0,0,24,79 after a reset.
  if (STRSPLIT(text, &items, ',') >= 4)
    for (int i = 0; i < 4; i++) fs.window[i] = STRTOI(items[i + 1]);
  M_AFREE(&items);
}

// One option of a form string. With at 0 an item names it when it is the
// word; otherwise when it begins with the word, and its value starts at
// character at (after the word and its separator). more: the item must go
// on after the word; unless: an item beginning with that word is another
// option. Letter case does not count.
struct Option {
  const char* word;
  int at;
  bool more;
  const char* unless;
  void (*take)(const char* value);
};

const Option kOptions[] = {
    {"B:", 2, false, nullptr, [](const char* v) { table_name(nullptr, v); }},
    {"BT", 3, false, nullptr, [](const char* v) { table_name(fs.tabprefix ? fs.tabprefix : "", v); }},
    {"F:", 2, false, nullptr, [](const char* v) { STRCPY(&fs.form, v); }},
    {"I:", 2, false, nullptr, [](const char* v) { STRCPY(&fs.indexes, v); }},
    {"I", 3, true, "I:", prefixed_indexes},
    {"VI", 3, true, nullptr, [](const char* v) { STRCPY(&fs.keys, v); }},
    {"NC", 0, false, nullptr, [](const char*) { fs.noclearwin = 1; }},
    {"NWR", 0, false, nullptr, [](const char*) { fs.wrap = 0; }},
    {"ONE", 0, false, nullptr, [](const char*) { fs.single = 1; }},
    {"NEW", 0, false, nullptr, [](const char*) { fs.startnew = 1; }},
    {"W:", 2, false, nullptr, window},
    {"NK", 0, false, nullptr, [](const char*) { fs.askwrite = 0; }},
    {"NOF9", 0, false, nullptr, [](const char*) { fs.delask = 0; }},
    {"NS0", 0, false, nullptr, [](const char*) { fs.showtitle = 0; }},
    {"NUD", 0, false, nullptr, [](const char*) { fs.updown = 0; }},
    {"NCUD", 0, false, nullptr, [](const char*) { fs.ncud = 0; }},
    {"NRSC", 0, false, nullptr, [](const char*) { fs.nrsc = 1; }},
    {"NNEW", 0, false, nullptr, [](const char*) { fs.newatend = 0; }},
    {"NPACK", 0, false, nullptr, [](const char*) { fs.pack = 0; }},
    {"SKI", 4, false, nullptr, [](const char* v) { STRCPY(&fs.scope, v); }},
    {"SF", 3, false, nullptr, [](const char* v) { STRCPY(&fs.filter, v); }},
    {"KESC", 0, false, nullptr, [](const char*) { fs.kesc = 1; }},
    {"SI", 0, false, nullptr, [](const char*) { fs.showindex = 2; }},
    {"FZ", 3, false, nullptr, [](const char* v) { fs.fz = STRTOI(v); }},
    {"SPRAV", 0, false, nullptr, [](const char*) { fs.sprav = 1; }},
    {"HC", 3, false, nullptr, [](const char* v) { STRCPY(&fs.hintcol, v); }},
    {"ZAP", 0, false, nullptr, [](const char*) { fs.viewonly = 1; }},
    {"NO", 0, false, nullptr, [](const char*) { fs.noopen = 1; }},
    {"NCL", 0, false, nullptr, [](const char*) { fs.noclose = 1; }},
    {"NP", 3, false, "NPACK", [](const char* v) { fs.np = STRTOI(v); }},
    {"ACEX", 0, false, nullptr, [](const char*) { fs.acex = 1; }},
    {"NOHELP", 0, false, nullptr, [](const char*) { fs.nohelp = 1; }},
    {"NOREAD", 0, false, nullptr, [](const char*) { fs.noread = 1; }},
    {"NOCLEAR", 0, false, nullptr, [](const char*) { fs.clearnew = 0; }},
    {"FC", 3, false, nullptr, [](const char* v) { STRCPY(&fs.fillcol, v); }},
    {"NOCUR", 0, false, nullptr, [](const char*) { fs.contmark = 0; }},
    {"PZ", 3, false, nullptr, [](const char* v) { fs.pz = STRTOI(v); }},
    {"NB", 3, false, "NBFLD", [](const char* v) { fs.nb = STRTOI(v); }},
    {"WC", 3, false, nullptr, [](const char* v) { STRCPY(&fs.fixedcol, v); }},
    {"NSS", 4, false, nullptr, [](const char* v) { fs.msgrow = STRTOI(v); }},
    {"NBFLD", 0, false, nullptr, [](const char*) { fs.nolencheck = 1; }},
    {"NOINS", 0, false, nullptr, [](const char*) { fs.noins = 1; }},
    {"NEDIT", 0, false, nullptr, [](const char*) { fs.noedit = 1; }},
    {"NFEX", 0, false, nullptr, [](const char*) { fs.nfex = 1, fs.wrap = 0; }},
    {"LROUT", 0, false, nullptr, [](const char*) { fs.lrout = 1; }},
    // flatin's edition alone knows it.
    {"CHWW", 0, false, nullptr, [](const char*) { if (edition() == Edition::flatin) fs.chww = 1; }},
};

// Every option the item names takes its value.
void option(const char* item) {
  for (const Option& o : kOptions) {
    if (o.at == 0) {
      if (is(item, o.word)) o.take("");
      continue;
    }
    if (!starts(item, o.word) || (o.more && !item[std::strlen(o.word)])) continue;
    if (o.unless && starts(item, o.unless)) continue;
    o.take(from(item, static_cast<std::size_t>(o.at)));
  }
}

}  // namespace

// Items apply in order, so a later one overrides an earlier one. Items that add the table prefix
// read fs.tabprefix at that moment, so it has to be set before this call.
void formstring_parse(const char* text) {
  Marr items = nullptr;
  int n = STRSPLIT(text, &items, ';');
  for (int i = 1; i <= n; i++) option(items[i]);
  M_AFREE(&items);
  // The limits are applied after all items are read: NP:0 becomes 1, and a status row of 30 goes
  // back to 23 rather than to the nearest valid row.
  if (fs.np < 1) fs.np = 1;
  if (fs.nb < 1) fs.nb = 1;
  if (fs.msgrow < 0 || fs.msgrow > 24) fs.msgrow = 23;
}
