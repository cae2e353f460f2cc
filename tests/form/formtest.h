#pragma once
// Helpers of the form engine tests: tables and form files made in the
// test's directory, a form run in a child process on a key script, and
// the screen and the table as they were afterwards.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "form/form.h"
#include "platform/charset.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "platform/keyscript.h"
#include "platform/speaker.h"
#include "platform/video.h"
#include "screen/editstate.h"
#include "screen/screen.h"
#include "screen/status.h"
#include "table/dbf.h"
#include "table/tabletest.h"
#include "testutil.h"

namespace formtest {

// The statement separator of trigger scripts, as a literal piece.
#define SEP "\xF6"

// A table from a field description and records written as "v1|v2|...".
inline void make_table(const std::string& name, const char* description, const std::vector<std::string>& records) {
  ASSERT_EQ(Dbf_creat(name.c_str(), description), 0);
  const char* area = Dbfuse(name.c_str(), nullptr, nullptr, 0);
  std::string keep = area;
  for (const std::string& r : records) {
    Dbfblank();
    std::size_t at = 0;
    for (int i = 1; at <= r.size(); i++) {
      std::size_t bar = r.find('|', at);
      if (bar == std::string::npos) bar = r.size();
      std::string v = r.substr(at, bar - at);
      Getfld("", i);
      if (fldtype == 'N' && v.size() < fldlen) v.insert(0, fldlen - v.size(), ' ');  // numbers stand right
      Putfld("", i, v.c_str());
      at = bar + 1;
    }
    Dbfappend();
  }
  Dbf_close(keep.c_str());
}

inline void make_form(const std::string& name, const std::string& text) { testutil::spit(name + ".opf", text); }

// Live records as the outside reader sees them, trailing blanks of each
// value removed.
inline std::vector<std::string> records(const std::string& file) {
  std::vector<std::string> out;
  for (std::string r : tabletest::dbfread_records(file)) {
    std::string t, v;
    for (std::size_t i = 0; i <= r.size(); i++) {
      if (i == r.size() || r[i] == '|') {
        while (!v.empty() && v.back() == ' ') v.pop_back();
        std::size_t s = v.find_first_not_of(' ');
        t += s == std::string::npos ? "" : v.substr(s);
        if (i < r.size()) t += '|';
        v.clear();
      } else {
        v += r[i];
      }
    }
    out.push_back(t);
  }
  return out;
}

inline std::vector<int> keys_of(const std::string& script) {
  std::vector<int> keys;
  std::string error;
  EXPECT_TRUE(keyscript_parse(cp866_to_utf8(script), keys, error)) << error;
  return keys;
}

// What a run left behind.
struct Outcome {
  bool ended = false;     // Formrun returned (the keys did not run out)
  int result = 0;
  std::string screen;     // video memory when the run returned or the keys ran out
  int beeps = 0;
  int status = 0;         // the child's wait status
  unsigned char ch(int row, int col) const { return (unsigned char)screen[row * 160 + col * 2]; }
  unsigned char attr(int row, int col) const { return (unsigned char)screen[row * 160 + col * 2 + 1]; }
  std::string row(int r, int col = 0, int n = 80) const {
    std::string s;
    if (r < 0 || r > 24 || col < 0) return s;
    if (col + n > 80) n = 80 - col;
    for (int i = 0; i < n; i++) s += char(ch(r, col + i));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  // The screen as UTF-8 lines, for failure messages.
  std::string dump() const {
    std::string s;
    s += "status " + std::to_string(status) + "\n";
    for (int r = 0; r < 25 && !screen.empty(); r++) s += cp866_to_utf8(row(r)) + "\n";
    return s;
  }
  bool shows(const std::string& text) const {
    for (int r = 0; r < 25; r++)
      if (row(r).find(text) != std::string::npos) return true;
    return false;
  }
};

inline int run_fd = -1;
inline int run_beeps() {
  int n = 0;
  for (const std::string& t : spk_log())
    if (t == "700/25") n++;
  return n;
}
inline void run_write(int ended, int result) {
  int head[3] = {ended, result, run_beeps()};
  ssize_t a = write(run_fd, head, sizeof head);
  ssize_t b = write(run_fd, vid_bytes(), kVideoBytes);
  (void)a;
  (void)b;
}
inline void run_out_of_keys() {
  run_write(0, 0);
  _exit(3);
}

// Runs body in a child with the keys queued; body returns Formrun's
// result. The child's changes to files stay; its memory goes.
inline Outcome run_child(const std::string& script, const std::function<int()>& body) {
  Outcome r;
  std::vector<int> keys = keys_of(script);
  int fds[2];
  if (pipe(fds) != 0) return r;
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0 && !std::getenv("FORMTEST_STDERR")) dup2(null, 2);
    run_fd = fds[1];
    headless_clear_keys();
    spk_clear_log();
    headless_keys(keys);
    std::atexit(run_out_of_keys);
    int result = body();
    run_write(1, result);
    _exit(0);
  }
  close(fds[1]);
  std::string data = testutil::read_all(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.status = status;
  if (data.size() == 3 * sizeof(int) + kVideoBytes) {
    int head[3];
    std::memcpy(head, data.data(), sizeof head);
    r.ended = head[0] != 0;
    r.result = head[1];
    r.beeps = head[2];
    r.screen = data.substr(sizeof head);
  }
  return r;
}

inline Outcome run_form(const std::string& formstring, const std::string& script) {
  return run_child(script, [&] { return Formrun(formstring.c_str(), nullptr); });
}

struct FormTest : testing::Test {
  testutil::TempDir dir;
  void SetUp() override {
    headless_clear_keys();
    vid_set_monochrome(false);
    for (int off = 0; off < kVideoBytes; off++) vid_poke(off, 0);
    setcolor("Б/Ч,Ч/Б");
    statrow = 23;
    sethintcolors(nullptr);
  }
};

// The field-list form of the programs: four fields on an 18-line block.
inline const char* kListForm =
    "FN:FNAME,FTYP,FLEN,FPTR\n"
    "FT:C,C,N,N\n"
    "FL:10,1,5,3\n"
    "FD:10,1,5,3\n"
    "FP:0,0,0,0\n"
    "FS:5,5,5,5\n"
    "FC:0,11,14,22\n"
    "F0:00110\n"
    "BMB;18;1;5;;79;\n"
    "BKR:F10:accept;\n"
    "TF:%Z;Ж/Ч+\n"
    "TF:%S;2;2;Описание выгружаемого файла\n"
    "TF:%Z;З/Ч\n"
    "TF:%S;4;1;Имя поля Тип Длина Дес.знаков\n"
    "TF:%H;24;1; OF-вставить ; CR-новая запись ; DR-удалить ; AC-выполнить ; ES-выход ;";
inline const char* kListTable = "FNAME,,C,10;FTYP,,C,1;FLEN,,N,5;FPTR,,N,3;";

// A customer table and a form of one record over it, a field a row.
inline const char* kCustTable = "CODE,,C,4;NAME,,C,12;CITY,,C,10;SUMMA,,N,8,2;BORN,,D,8;";
inline const std::vector<std::string> kCust = {"0001|Ivanov|Moscow|100.50|19900315", "0002|Petrov|Kiev|20.00|19851201",
                                               "0003|Sidorov|Moscow|7.25|20010101"};
inline const std::string kCustForm =
    "FN:CODE,NAME,CITY,SUMMA,BORN\n"
    "FT:C,C,C,N,G\n"
    "FL:4,12,10,8,10\n"
    "FD:4,12,10,8,10\n"
    "FP:0,0,0,2,0\n"
    "FS:3,4,5,6,7\n"
    "FC:10,10,10,10,10\n"
    "F0:001000\n";

}  // namespace formtest
