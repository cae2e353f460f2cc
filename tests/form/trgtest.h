#pragma once
// Helpers for the trigger tests: a small form built in memory and a
// program function table that records what the scripts call.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "form/form.h"
#include "form/trg.h"
#include "platform/console.h"
#include "platform/speaker.h"
#include "platform/video.h"
#include "screen/screen.h"
#include "screen/status.h"
#include "support/arrays.h"
#include "support/dstr.h"

namespace trgtest {

// One field of a test form.
struct Field {
  const char* name;
  const char* type;
  int length;
  const char* value;
  int row = 1, col = 0;
};

// A FormDef with the members the built-ins read; freed with the object.
struct Form {
  FormDef d{};
  explicit Form(std::initializer_list<Field> fields) {
    std::string flags = "0";
    for (const Field& f : fields) {
      M_AADD(&d.names, f.name);
      M_AADD(&d.types, f.type);
      M_AADD(&d.values, f.value);
      I_AADD(&d.lengths, f.length);
      I_AADD(&d.widths, f.length);
      I_AADD(&d.rows, f.row);
      I_AADD(&d.last_rows, f.row);
      I_AADD(&d.columns, f.col);
      M_AADD(&d.headings, f.name);
      flags += '1';
    }
    set(&d.shown, flags);
  }
  ~Form() {
    M_AFREEV(&d.names, &d.types, &d.values, &d.headings, nullptr);
    for (Iarr* a : {&d.lengths, &d.widths, &d.rows, &d.last_rows, &d.columns}) I_AFREE(a);
    for (FlagStr* s : {&d.shown, &d.fixed, &d.frozen}) STRFREE(&s->f);
  }
  // A flag string as a form file writes it: "0" is not set.
  static void set(FlagStr* s, const std::string& text) {
    STRCPY(&s->f, text.c_str());
    s->n = int(text.size());
    for (int i = 0; i < s->n; i++)
      if (s->f[i] == '0') s->f[i] = 0;
  }
  const char* value(int i) const { return d.values[i] ? d.values[i] : ""; }
  FormDef* operator&() { return &d; }
};

// What the program functions were called with, one entry per call: the
// name as written and the arguments, joined by "|".
inline std::vector<std::string> calls;

inline std::string joined(Marr args) {
  std::string s;
  for (int i = 1; i <= M_ALEN(args); i++) s += std::string(i > 1 ? "|" : "") + (args[i] ? args[i] : "");
  return s;
}

// rec: records its call. set N: records, leaves N as out value. bad:
// records, fails with -2.
inline std::int16_t rec(FormDef*, Marr a, std::int16_t*) {
  calls.push_back(joined(a));
  return 0;
}
inline std::int16_t set(FormDef*, Marr a, std::int16_t* io) {
  calls.push_back(joined(a));
  *io = std::int16_t(STRTOI(M_ALEN(a) > 1 ? a[2] : ""));
  return 0;
}
inline std::int16_t bad(FormDef*, Marr a, std::int16_t*) {
  calls.push_back(joined(a));
  return -2;
}
inline std::int16_t end_entry(FormDef*, Marr a, std::int16_t*) {
  calls.push_back("end entry " + joined(a));
  return 0;
}

// The end entry carries a function, so that a lookup that ran onto it
// would show.
inline const TrgEntry program_table[] = {
    {"rec", rec}, {"set", set}, {"bad", bad}, {"gofld", rec}, {"", end_entry}};

// Fresh screen, keys and form state; the recording program table.
struct Trg : testing::Test {
  void SetUp() override {
    headless_clear_keys();
    spk_clear_log();
    for (int off = 0; off < kVideoBytes; off++) vid_poke(off, 0);
    setcolor("Б/Ч");
    statrow = 23;
    fs = FormState{};
    fs.curline = 1;
    fs.rowstep = 1;
    scr.lastkey = 0;
    Progfuncs = program_table;
    calls.clear();
  }
  void TearDown() override { headless_clear_keys(); }
};

}  // namespace trgtest
