#pragma once
// Helpers for the editor, calendar and calculator tests: key scripts,
// the tone log, screen cells, and a look at the screen in the middle of a
// key wait.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/charset.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "platform/keyscript.h"
#include "platform/speaker.h"
#include "platform/video.h"
#include "screen/editor.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/status.h"
#include "scrtest.h"

namespace edittest {

// Scripts are written as ordinary (CP866) literals; the parser reads UTF-8.
inline void press(const std::string& script) {
  std::vector<int> keys;
  std::string error;
  ASSERT_TRUE(keyscript_parse(cp866_to_utf8(script), keys, error)) << error;
  headless_keys(keys);
}

inline int beeps() {
  int n = 0;
  for (const std::string& t : spk_log())
    if (t == "700/25") n++;
  return n;
}

// Characters as CP866 bytes (test literals are CP866 too).
inline void put(int row, int col, const char* s) {
  for (; *s; s++) vid_put(row, col++, static_cast<unsigned char>(*s), 0x07);
}

inline std::string row(int r, int col, int n) {
  std::string s;
  for (int k = 0; k < n; k++) s += static_cast<char>(vid_ch(r, col + k));
  return s;
}

inline std::string screen_image() {
  return std::string(reinterpret_cast<const char*>(vid_bytes()), kVideoBytes);
}

// The screen and the cursor as they were while a key wait found no key.
struct Shot {
  bool taken = false;
  std::string cells;  // kVideoBytes bytes as in video memory
  CursorState cursor{};
  std::string row(int r, int col, int n) const {
    std::string s;
    for (int k = 0; k < n; k++) s += cells[r * 160 + (col + k) * 2];
    return s;
  }
  unsigned char attr(int r, int col) const {
    return static_cast<unsigned char>(cells[r * 160 + col * 2 + 1]);
  }
};

// Runs body in a child process: when body waits for a key after its
// script has run out (the headless back end then exits), the screen of
// that moment comes back. Nothing the child does reaches this process.
inline Shot snapshot(const std::string& script, const std::function<void()>& body) {
  scrtest::Snapshot s = scrtest::when_keys_run_out([&] {
    headless_clear_keys();
    std::vector<int> keys;
    std::string error;
    if (!keyscript_parse(cp866_to_utf8(script), keys, error)) _exit(6);
    headless_keys(keys);
    body();
  });
  EXPECT_TRUE(s.ok) << "the body did not end in a key wait";
  return {s.ok, s.bytes, s.cursor};
}

// Every test starts from a blank screen in replace mode with the
// editor's default settings.
struct EditFixture : testing::Test {
  void SetUp() override {
    keyinit();
    curset(25, 0);
    headless_clear_keys();
    kbd_set_insert(false);
    ed_insert = 0;
    ed_allow = 1;
    ed_more = 1;
    ed_showmode = 1;
    ed_arrowsleave = 0;
    Formmode = FM_VIEW;
    sethintcolors(nullptr);
    setcolor("Б/Ч,Ч/Б");
    vclear(0, 0, 24, 79);
    spk_clear_log();
  }
  void TearDown() override {
    headless_clear_keys();
    kbd_set_insert(false);
    ed_insert = 0;
  }
};

}  // namespace edittest
