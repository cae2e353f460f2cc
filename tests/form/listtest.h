#pragma once
// Helpers of the list tests: a reference table of a few hundred records
// built with the table engine, key scripts, and a hand-made form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "form/form.h"
#include "form/lists.h"
#include "index/ntx.h"
#include "platform/charset.h"
#include "platform/console.h"
#include "platform/keyscript.h"
#include "platform/speaker.h"
#include "platform/video.h"
#include "screen/editstate.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/status.h"
#include "table/dbf.h"
#include "testutil.h"

namespace listtest {

inline constexpr int kRecords = 300;

// Record i (from 1): CODE "0001".., NAME a surname and the number,
// QTY i * 7. Every tenth name is upper case; no name begins with Щ.
inline const char* const kSurnames[10] = {"Абрамов", "Борисов", "Волков", "Гусев",  "Дронов",
                                          "Егоров",  "Жуков",   "Зуев",   "Иванов", "ИВАНЕНКО"};
inline std::string code_of(int i) {
  char b[8];
  std::snprintf(b, sizeof b, "%04d", i);
  return b;
}
inline std::string name_of(int i) {
  char b[8];
  std::snprintf(b, sizeof b, " %03d", i);
  return kSurnames[(i - 1) % 10] + std::string(b);
}

// Key scripts are UTF-8; the literals here are CP866.
inline std::vector<int> parse(const std::string& script) {
  std::vector<int> k;
  std::string err;
  EXPECT_TRUE(keyscript_parse(cp866_to_utf8(script), k, err)) << err;
  return k;
}

inline void keys(const std::string& script) { headless_keys(parse(script)); }

// Creates a table and appends the records through the engine.
inline void make_table(const char* name, const char* desc, const std::vector<std::vector<std::string>>& recs) {
  ASSERT_EQ(Dbf_creat(name, desc), 0);
  Dbfuse(name, nullptr, nullptr, 0);
  for (auto& r : recs) {
    Dbfblank();
    for (std::size_t i = 0; i < r.size(); i++) Putfld("", int(i) + 1, r[i].c_str());
    Dbfappend();
  }
  Dbf_close(nullptr);
}

inline std::vector<std::vector<std::string>> reference_records(int n) {
  std::vector<std::vector<std::string>> recs;
  for (int i = 1; i <= n; i++) {
    std::string qty = std::to_string(i * 7);
    recs.push_back({code_of(i), name_of(i), std::string(5 - qty.size(), ' ') + qty});  // numbers right-aligned
  }
  return recs;
}

inline const char kRefDesc[] = "CODE,Код,C,4;NAME,Название,C,20;QTY,Количество,N,5";

inline void close_all() {
  while (Curarea) Dbf_close(Dbfname());
}

inline std::string field(const char* name) {
  std::string s = Getfld(name, 0);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

inline int tones() { return int(spk_log().size()); }

// The screen's cells as CP866 text.
inline std::string cells(int row, int col, int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += char(vid_ch(row, col + i));
  return s;
}

// Every test works in a directory of its own with the reference table
// "ref" (indexes refcode on CODE and refname on NAME) built once.
struct ListTest : testing::Test {
  testutil::TempDir dir;
  void SetUp() override {
    headless_clear_keys();
    spk_clear_log();
    for (int off = 0; off < kVideoBytes; off++) vid_poke(off, 0);
    setcolor("Б/Ч,Ч/Б");
    statrow = 23;
    hintcolors = nullptr;
    scr.lastkey = 0;
    Formmode = 1;
    M_AFREE(&Queryvalues);
    make_table("ref", kRefDesc, reference_records(kRecords));
  }
  void TearDown() override {
    headless_clear_keys();
    close_all();
    M_AFREE(&Queryvalues);
  }
  // Opens ref with the index on CODE (or NAME) in control.
  static void open_ref(bool byname = false) {
    Dbfuse("ref", "refcode*refname", "CODE*NAME", 0);
    Ntxselect(byname ? "refname" : "refcode");
  }
};

}  // namespace listtest
