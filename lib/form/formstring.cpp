// Form strings: items separated by ";", each tested against every option.
#include <cstring>

#include "form/formint.h"
#include "support/edition.h"
#include "table/dbf.h"

namespace {

bool is(const char* item, const char* keyword) { return STRICMPB(item, keyword) == 0; }

// The item begins with the letters of prefix, without regard to case.
bool starts(const char* item, const char* prefix) {
  for (; *prefix; prefix++, item++)
    if (!*item || UPCHAR(*item) != UPCHAR(*prefix)) return false;
  return true;
}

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
  STRFREE(&fs.indexes);
  for (int i = 1; i <= n; i++) {
    if (i > 1) STRADD(&fs.indexes, "*");
    STRADDV(&fs.indexes, fs.tabprefix ? fs.tabprefix : "", "\\", names[i], nullptr);
  }
  M_AFREE(&names);
}

void window(const char* text) {
  Marr items = nullptr;
  if (STRSPLIT(text, &items, ',') >= 4)
    for (int i = 0; i < 4; i++) fs.window[i] = STRTOI(items[i + 1]);
  M_AFREE(&items);
}

void option(const char* item) {
  char c0 = char(UPCHAR(item[0]));
  char c1 = item[0] ? char(UPCHAR(item[1])) : 0;
  if (c0 == 'B' && c1 == ':') table_name(nullptr, from(item, 2));
  else if (c0 == 'B' && c1 == 'T') table_name(fs.tabprefix ? fs.tabprefix : "", from(item, 3));
  if (c0 == 'F' && c1 == ':') STRCPY(&fs.form, from(item, 2));
  if (c0 == 'I' && c1 == ':') STRCPY(&fs.indexes, from(item, 2));
  else if (c0 == 'I' && c1) prefixed_indexes(from(item, 3));
  if (starts(item, "VI") && item[2]) STRCPY(&fs.keys, from(item, 3));
  if (is(item, "NC")) fs.noclearwin = 1;
  if (is(item, "NWR")) fs.wrap = 0;
  if (is(item, "ONE")) fs.single = 1;
  if (is(item, "NEW")) fs.startnew = 1;
  if (c0 == 'W' && c1 == ':') window(from(item, 2));
  if (is(item, "NK")) fs.askwrite = 0;
  if (is(item, "NOF9")) fs.delask = 0;
  if (is(item, "NS0")) fs.showtitle = 0;
  if (is(item, "NUD")) fs.updown = 0;
  if (is(item, "NCUD")) fs.ncud = 0;
  if (is(item, "NRSC")) fs.nrsc = 1;
  if (is(item, "NNEW")) fs.newatend = 0;
  if (is(item, "NPACK")) fs.pack = 0;
  if (starts(item, "SKI")) STRCPY(&fs.scope, from(item, 4));
  if (starts(item, "SF")) STRCPY(&fs.filter, from(item, 3));
  if (is(item, "KESC")) fs.kesc = 1;
  if (is(item, "SI")) fs.showindex = 2;
  if (starts(item, "FZ")) fs.fz = STRTOI(from(item, 3));
  if (is(item, "SPRAV")) fs.sprav = 1;
  if (starts(item, "HC")) STRCPY(&fs.hintcol, from(item, 3));
  if (is(item, "ZAP")) fs.viewonly = 1;
  if (is(item, "NO")) fs.noopen = 1;
  if (is(item, "NCL")) fs.noclose = 1;
  if (starts(item, "NP") && !is(item, "NPACK")) fs.np = STRTOI(from(item, 3));
  if (is(item, "ACEX")) fs.acex = 1;
  if (is(item, "NOHELP")) fs.nohelp = 1;
  if (is(item, "NOREAD")) fs.noread = 1;
  if (is(item, "NOCLEAR")) fs.clearnew = 0;
  if (starts(item, "FC")) STRCPY(&fs.fillcol, from(item, 3));
  if (is(item, "NOCUR")) fs.contmark = 0;
  if (starts(item, "PZ")) fs.pz = STRTOI(from(item, 3));
  if (starts(item, "NB") && !is(item, "NBFLD")) fs.nb = STRTOI(from(item, 3));
  if (starts(item, "WC")) STRCPY(&fs.fixedcol, from(item, 3));
  if (starts(item, "NSS")) fs.msgrow = STRTOI(from(item, 4));
  if (is(item, "NBFLD")) fs.nolencheck = 1;
  if (is(item, "NOINS")) fs.noins = 1;
  if (is(item, "NEDIT")) fs.noedit = 1;
  if (is(item, "NFEX")) fs.nfex = 1, fs.wrap = 0;
  if (is(item, "LROUT")) fs.lrout = 1;
  if (edition() == Edition::flatin)
    if (is(item, "CHWW")) fs.chww = 1;
}

}  // namespace

void formstring_parse(const char* text) {
  Marr items = nullptr;
  int n = STRSPLIT(text, &items, ';');
  for (int i = 1; i <= n; i++) option(items[i]);
  M_AFREE(&items);
  if (fs.np < 1) fs.np = 1;
  if (fs.nb < 1) fs.nb = 1;
  if (fs.msgrow < 0 || fs.msgrow > 24) fs.msgrow = 23;
}
