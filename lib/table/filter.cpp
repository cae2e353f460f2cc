// Filters: which records navigation shows.
#include <cstdio>
#include <cstring>

#include "support/arrays.h"
#include "support/decimal.h"
#include "support/dstr.h"
#include "support/memory.h"
#include "table/dbf.h"
#include "table/dbfint.h"

// One condition of a filter group: name, operator and value. The field is
// looked up once, when the filter is set.
struct DbfCond {
  int group;   // from 0; the conditions of a group are consecutive
  int op;
  int field;   // index from 0, or kRecno, or kNoName
  Dstr value;
};

namespace {

enum { kNone, kEq, kNe, kGt, kGe, kLt, kLe, kIn };
constexpr int kRecno = -1;
constexpr int kNoName = -2;

int field_index(const WorkArea* a, const char* name) {
  if (STRICMPB(name, "RECNO") == 0) return kRecno;
  for (int i = 0; i < a->nfields; i++)
    if (STRICMPB(a->fields[i].name, name) == 0) return i;
  return kNoName;
}

// The operator is the first of "!=", "=", ">", ">=", "<", "<=", "{" found
// scanning from the start: its place in s, its kind and length (kNone and
// the end of s when there is none).
std::size_t find_op(const char* s, int* op, std::size_t* oplen) {
  std::size_t j = 0;
  *op = kNone;
  *oplen = 0;
  for (; s[j]; j++) {
    char ch = s[j], next = s[j + 1];
    if (ch == '!' && next == '=') *op = kNe, *oplen = 2;
    else if (ch == '=') *op = kEq, *oplen = 1;
    else if (ch == '>') *op = next == '=' ? kGe : kGt, *oplen = next == '=' ? 2 : 1;
    else if (ch == '<') *op = next == '=' ? kLe : kLt, *oplen = next == '=' ? 2 : 1;
    else if (ch == '{') *op = kIn, *oplen = 1;
    if (*op != kNone) break;
  }
  return j;
}

// The name is what precedes the operator, the value what follows it.
void parse(const WorkArea* a, const char* text, DbfCond* c) {
  Dstr s = nullptr;
  STRCPY(&s, text);
  ALLTRIM(s);
  std::size_t oplen;
  std::size_t j = find_op(s, &c->op, &oplen);
  c->field = kNoName;
  if (c->op != kNone) {
    STRCPY(&c->value, s + j + oplen);
    s[j] = '\0';
    c->field = field_index(a, s);
  }
  STRFREE(&s);
}

bool holds(const WorkArea* a, const DbfCond& c) {
  if (c.op == kNone || c.field == kNoName) return false;
  const char* text;
  char number[16];
  bool numeric = true;
  if (c.field == kRecno) {
    std::snprintf(number, sizeof number, "%09ld", static_cast<long>(a->recno));
    text = number;
  } else {
    const FieldDesc& f = a->fields[c.field];
    text = f.value;
    numeric = f.type == 'N';
  }
  const char* value = c.value ? c.value : "";
  if (c.op == kIn) return STRAT(text, value, 0) > 0;
  int cmp = (c.op == kEq || c.op == kNe) && !numeric ? STRICMPB(text, value) : szsravn(text, value);
  switch (c.op) {
    case kEq: return cmp == 0;
    case kNe: return cmp != 0;
    case kGt: return cmp > 0;
    case kGe: return cmp >= 0;
    case kLt: return cmp < 0;
    default: return cmp <= 0;
  }
}

}  // namespace

int Dbfacceptall(const char*) { return 1; }
int (*Dbfuserfilter)(const char* text) = Dbfacceptall;

void dbf_freefilter(WorkArea* a) {
  for (int i = 0; i < a->nconds; i++) STRFREE(&a->conds[i].value);
  mem_free(a->conds);
  a->conds = nullptr;
  a->nconds = 0;
}

int Dbffilter(const char* text) {
  WorkArea* a = Curarea;
  if (!a) return 0;
  M_AFREE(&a->filter);
  dbf_freefilter(a);
  a->raplain = 0;  // a step now has a filter to ask
  if (!text || !*text) return 0;
  int groups = STRSPLIT(text, &a->filter, '|');
  if (a->filter[1][0] == '*') return groups;
  Marr conds = nullptr;
  for (int g = 1; g <= groups; g++) {
    int n = STRSPLIT(a->filter[g], &conds, '&');
    a->conds = static_cast<DbfCond*>(
        mem_resize(a->conds, sizeof(DbfCond) * (a->nconds + n + 1), "Dbffilter:"));
    for (int i = 1; i <= n; i++) {
      DbfCond& c = a->conds[a->nconds++];
      std::memset(&c, 0, sizeof c);
      c.group = g - 1;
      parse(a, conds[i], &c);
    }
  }
  M_AFREE(&conds);
  return groups;
}

int Dbfvisible() {
  const WorkArea* a = Curarea;
  if (!a || a->deleted) return 0;
  if (!a->filter) return 1;
  if (a->filter[1][0] == '*') return Dbfuserfilter(a->filter[1] + 1) != 0;
  int groups = M_ALEN(a->filter);
  int i = 0;
  for (int g = 0; g < groups; g++) {
    bool ok = true;
    for (; i < a->nconds && a->conds[i].group == g; i++)
      if (ok && !holds(a, a->conds[i])) ok = false;
    if (ok) return 1;
  }
  return 0;
}

int Dbffiltercheck(const char* text, Dstr* what) {
  const WorkArea* a = Curarea;
  if (!a || !text || !*text || text[0] == '*') return 0;
  Marr groups = nullptr, conds = nullptr;
  int fault = 0;
  int ng = STRSPLIT(text, &groups, '|');
  for (int g = 1; g <= ng && !fault; g++) {
    int n = STRSPLIT(groups[g], &conds, '&');
    for (int i = 1; i <= n && !fault; i++) {
      DbfCond c{};
      parse(a, conds[i], &c);
      if (c.op == kNone) {
        fault = 1;
        STRCPY(what, conds[i]);
        ALLTRIM(*what);
      } else if (c.field == kNoName) {
        fault = 2;
        STRCPY(what, conds[i]);
        ALLTRIM(*what);
        int op;
        std::size_t oplen;
        (*what)[find_op(*what, &op, &oplen)] = '\0';
      }
      STRFREE(&c.value);
    }
  }
  M_AFREEV(&groups, &conds, nullptr);
  return fault;
}
