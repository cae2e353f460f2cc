// The trigger interpreter: a script is statements separated by code 246,
// each a call of a trigger function, a labelled call, a jump on the shared
// out value or nothing. The script is read as a whole text in place, so a
// script of any length runs; only an argument list is held in an array.
#include <cstring>
#include <string>
#include <vector>

#include "form/formint.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "support/arrays.h"
#include "support/dstr.h"

static const TrgEntry no_functions[] = {{"", nullptr}};
const TrgEntry* Progfuncs = no_functions;

namespace {

constexpr char kSeparator = char(246);
constexpr int kMaxWords = 32767;  // an array's limit; further words are dropped
// Jumps back that a run may take: more means the script goes round without
// end, and it fails rather than hold the form for ever.
constexpr long kMaxLoops = 100000;

struct Span {
  const char* p;
  std::size_t n;
  std::string str() const { return std::string(p, n); }
};

Span trim(Span s) {
  while (s.n && s.p[0] == ' ') s.p++, s.n--;
  while (s.n && s.p[s.n - 1] == ' ') s.n--;
  return s;
}

// Pieces at the separator; one at the very end adds no statement.
std::vector<Span> statements(const std::string& text) {
  std::vector<Span> out;
  std::size_t at = 0, len = text.size();
  while (at < len) {
    std::size_t end = text.find(kSeparator, at);
    if (end == std::string::npos) end = len;
    out.push_back({text.data() + at, end - at});
    at = end + 1;
  }
  return out;
}

bool has_quote(Span s) { return std::memchr(s.p, '"', s.n) || std::memchr(s.p, '\'', s.n); }

bool is_jump(Span s) {
  s = trim(s);
  return s.n && s.p[0] == '=';
}

// The label of "=LABEL", empty for an empty jump.
Span jump_label(Span s) {
  s = trim(s);
  return trim({s.p + 1, s.n - 1});
}

// A statement without quotes may begin with "@LABEL:". Sets *label and
// returns the rest; without the prefix, the statement from its first
// non-blank character.
Span split_label(Span s, Span* label) {
  s = trim(s);
  *label = {s.p, 0};
  if (!s.n || s.p[0] != '@' || has_quote(s)) return s;
  const char* colon = static_cast<const char*>(std::memchr(s.p, ':', s.n));
  if (!colon) return s;
  *label = trim({s.p + 1, std::size_t(colon - s.p - 1)});
  return trim({colon + 1, s.n - std::size_t(colon + 1 - s.p)});
}

bool same_label(Span a, Span b) { return a.n == b.n && STRICMPB(a.str().c_str(), b.str().c_str()) == 0; }

// Index of the first statement labelled so, or the count when none.
std::size_t find_label(const std::vector<Span>& st, Span label) {
  for (std::size_t i = 0; i < st.size(); i++) {
    Span l;
    split_label(st[i], &l);
    if (l.n && same_label(l, label)) return i;
  }
  return st.size();
}

// Words separated by blanks; a word that begins with a quote runs to the
// next one of the same kind (or to the statement's end) and loses both.
Marr words(Span s) {
  std::vector<Span> w;
  const char *p = s.p, *end = s.p + s.n;
  while (p < end && int(w.size()) < kMaxWords) {
    while (p < end && *p == ' ') p++;
    if (p == end) break;
    if (*p == '"' || *p == '\'') {
      char q = *p++;
      const char* from = p;
      while (p < end && *p != q) p++;
      w.push_back({from, std::size_t(p - from)});
      if (p < end) p++;
    } else {
      const char* from = p;
      while (p < end && *p != ' ') p++;
      w.push_back({from, std::size_t(p - from)});
    }
  }
  Marr a = nullptr;
  M_ASIZE(&a, int(w.size()));
  for (std::size_t i = 0; i < w.size(); i++) STRCPY(&a[i + 1], w[i].str().c_str());
  return a;
}

TrgFunc lookup(const char* name) {
  if (!name || !*name) return nullptr;
  for (const TrgEntry* t : {static_cast<const TrgEntry*>(Libfuncs), Progfuncs})
    for (; t && t->name && *t->name; t++)
      if (STRICMPB(t->name, name) == 0) return t->fn;
  return nullptr;
}

// A message on the status line until a key; the key does not count as the
// form's last key, and the line is blank afterwards.
void report(const char* prefix, const std::string& what) {
  std::string text = prefix + what;
  form_status(text.c_str());
  std::int16_t key = scr.lastkey;
  inkey(0);
  scr.lastkey = key;
  status_clear();
}

// Where the run goes on after statement d left the out value: jumps right
// after it are taken or passed over. The count means stop.
std::size_t after_call(const std::vector<Span>& st, std::size_t d, std::int16_t out) {
  std::size_t j = d + 1, n = st.size();
  if (out == 0) {
    if (j < n && is_jump(st[j])) {
      Span l = jump_label(st[j]);
      if (l.n) return find_label(st, l);
      j++;
      if (j < n && is_jump(st[j])) j++;
    }
    return j;
  }
  if (j < n && is_jump(st[j])) j++;
  if (j < n && is_jump(st[j])) {
    Span l = jump_label(st[j]);
    return l.n ? find_label(st, l) : j + 1;
  }
  return j;
}

}  // namespace

int call_trg(FormDef* f, const char* script, std::int16_t* io) {
  std::int16_t none = 0;
  if (!io) io = &none;
  const bool silent = *io < 0;
  if (!script || !script[std::strspn(script, " ")]) {
    *io = 0;
    return -1;
  }
  const std::string text = script;  // the script's owner may change while it runs
  const std::vector<Span> st = statements(text);
  std::int16_t out = 0;
  int result = 0;
  std::size_t failed = st.size();
  long loops = 0;
  for (std::size_t d = 0; d < st.size();) {
    Span label, call = split_label(st[d], &label);
    if (!call.n) {
      d++;
      continue;
    }
    Marr args = words(call);
    TrgFunc fn = lookup(args[1]);
    if (!fn) {
      if (!silent) report("call_trg: Нет выхода ", args[1] ? args[1] : "");
      result = silent ? 0 : -1;
      failed = d;
      M_AFREE(&args);
      break;
    }
    result = fn(f, args, &out);
    M_AFREE(&args);
    if (result < 0) {
      failed = d;
      break;
    }
    std::size_t next = after_call(st, d, out);
    if (next <= d && ++loops > kMaxLoops) {
      result = -1;
      failed = d;
      break;
    }
    d = next;
  }
  if (result < 0 && !silent) report("call_trg:Ошибка выхода-", trim(st[failed]).str());
  *io = out;
  return result;
}
