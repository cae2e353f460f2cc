// Filters: which records navigation shows.
#include <bit>
#include <cstdint>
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
  Dstr folded;  // "{": the value in upper case, as the search compares it
  std::size_t foldedlen;
  std::uint64_t first1, first2;  // its first byte in either case, in every byte
};

namespace {

// Whether pattern (already in upper case, m > 0 bytes) occurs in text, up
// to text's first NUL or its n bytes, letter case aside. The bytes whose
// upper case is the pattern's first (first1 and first2: a letter in either
// case, in every byte of the word) are looked for eight at a time; only
// there is the rest compared. The text may be read up to seven bytes past
// its n: a field's value lies in a block with room after it.
bool occurs(const unsigned char* text, std::size_t n, const unsigned char* pattern, std::size_t m,
            std::uint64_t first1, std::uint64_t first2) {
  constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
  auto zero_bytes = [&](std::uint64_t x) { return (x - ones) & ~x & highs; };
  for (std::size_t at = 0; at + m <= n; at += 8) {
    std::uint64_t w;
    std::memcpy(&w, text + at, 8);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    std::uint64_t maybe = zero_bytes(w ^ first1) | zero_bytes(w ^ first2);
    std::uint64_t nul = zero_bytes(w);
    if (nul) {
      // The text ends in this word: nothing from its NUL on counts.
      std::size_t end = at + static_cast<std::size_t>(__builtin_ctzll(nul)) / 8;
      if (end < n) n = end;
    }
    for (; maybe; maybe &= maybe - 1) {
      std::size_t i = at + static_cast<std::size_t>(__builtin_ctzll(maybe)) / 8;
      if (i + m > n) return false;
      std::size_t k = 0;
      while (k < m && Uppercase[text[i + k]] == pattern[k]) k++;
      if (k == m) return true;
    }
    if (nul) return false;
  }
  return false;
}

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
    if (c->op == kIn && c->value) {
      STRCPY(&c->folded, c->value);
      UPPER(c->folded);
      c->foldedlen = std::strlen(c->folded);
      unsigned char up = static_cast<unsigned char>(c->folded[0]), low = up;
      for (int b = 0; b < 256; b++)
        if (b != up && Uppercase[b] == up) low = static_cast<unsigned char>(b);
      c->first1 = 0x0101010101010101ull * up;
      c->first2 = 0x0101010101010101ull * low;
    }
  }
  STRFREE(&s);
}

bool holds(const WorkArea* a, const DbfCond& c) {
  if (c.op == kNone || c.field == kNoName) return false;
  if (c.op == kIn && c.field >= 0) {
    // The value is sought in the field's text (up to a NUL in it, as in
    // any text) from its first character.
    if (!c.folded || !c.foldedlen) return false;  // an empty value is found nowhere
    const FieldDesc& f = a->fields[c.field];
    return occurs(reinterpret_cast<const unsigned char*>(f.value), f.length,
                  reinterpret_cast<const unsigned char*>(c.folded), c.foldedlen, c.first1, c.first2);
  }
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
  for (int i = 0; i < a->nconds; i++) {
    STRFREE(&a->conds[i].value);
    STRFREE(&a->conds[i].folded);
  }
  mem_free(a->conds);
  a->conds = nullptr;
  a->nconds = 0;
}

int Dbffilter(const char* text) {
  WorkArea* a = Curarea;
  if (!a) return 0;
  M_AFREE(&a->filter);
  dbf_freefilter(a);
  a->ngroups = 0;
  a->raplain = 0;  // a step now has a filter to ask
  if (!text || !*text) return 0;
  int groups = STRSPLIT(text, &a->filter, '|');
  a->ngroups = groups;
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
  int groups = a->ngroups;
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
      STRFREEV(&c.value, &c.folded, nullptr);
    }
  }
  M_AFREEV(&groups, &conds, nullptr);
  return fault;
}
