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
#include "form/reftable.h"
#include "testutil.h"

namespace listtest {

inline constexpr int kRecords = 300;

using reftable::code_of;
using reftable::name_of;
inline constexpr const char* kRefDesc = reftable::kDesc;
inline std::vector<std::vector<std::string>> reference_records(int n) { return reftable::records(n); }

// Key scripts are UTF-8; the literals here are CP866.
inline std::vector<int> parse(const std::string& script) {
  std::vector<int> k;
  std::string err;
  EXPECT_TRUE(keyscript_parse(cp866_to_utf8(script), k, err)) << err;
  return k;
}

inline void keys(const std::string& script) { headless_keys(parse(script)); }

inline void make_table(const char* name, const char* desc, const std::vector<std::vector<std::string>>& recs) {
  ASSERT_TRUE(reftable::make(name, desc, recs));
}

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
    sethintcolors(nullptr);
    scr.lastkey = 0;
    Formmode = FM_VIEW;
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
