// The browse lists on reference tables of 1,000,000 and 10,000 records
// with indexes on CODE and NAME, measured in the same run: opening Sellist
// at a start text found by a seek, one-row and page moves, the letter
// search of Sellistn, and opening by a scan (linear by design). Keys come
// from the headless queue.
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "form/lists.h"
#include "benchutil.h"
#include "index/ntx.h"
#include "platform/console.h"
#include "platform/keytable.h"
#include "platform/speaker.h"
#include "table/dbf.h"

using bench::figure;
using bench::next;
using bench::now;

namespace {

const char kUpper[] = "АБВГДЕЖЗИКЛМНОПРСТУФХЦЧШЭЮЯ";  // no Щ, Ъ, Ы, Ь

// CODE C(7) "0000001".., NAME C(20) a capital Cyrillic letter and random
// letters, written straight to the file; then both indexes are built.
void make(const std::string& name, int n) {
  Dbf_creat(name.c_str(), "CODE,Код,C,7;NAME,Название,C,20");
  std::string file = name + ".dbf";
  FILE* f = std::fopen(file.c_str(), "r+b");
  std::fseek(f, -1, SEEK_END);
  std::string rec(28, ' ');
  for (int i = 1; i <= n; i++) {
    char code[16];
    std::snprintf(code, sizeof code, "%07d", i);
    std::memcpy(&rec[1], code, 7);
    rec[8] = kUpper[next() % (sizeof kUpper - 1)];
    for (int j = 1; j < 12; j++) rec[8 + j] = char(0xA0 + next() % 16);
    std::fwrite(rec.data(), 1, rec.size(), f);
  }
  std::fputc(0x1A, f);
  std::fclose(f);
  Ntxprogress = 0;
  Dbfuse(name.c_str(), (name + "c*" + name + "n").c_str(), "CODE*NAME", 0);
  Dbf_close(nullptr);
}

int key(const char* name) { return key_by_name(name); }

void open(const std::string& name, bool byname) {
  Dbfuse(name.c_str(), (name + "c*" + name + "n").c_str(), "CODE*NAME", 0);
  Ntxselect((name + (byname ? "n" : "c")).c_str());
}

// µs per opening of a list at start texts spread over the table.
double open_us(const std::string& name, int n, const char* fields, int opens) {
  open(name, false);
  double t = now();
  for (int i = 0; i < opens; i++) {
    char start[32];
    std::snprintf(start, sizeof start, "CODE=%07d", 1 + int(next() % unsigned(n)));
    headless_keys({key("ESC")});
    Sellist(2, 10, 20, 70, fields, start, 0, nullptr, nullptr, 0);
  }
  double us = (now() - t) * 1e6 / opens;
  Dbf_close(nullptr);
  spk_clear_log();
  return us;
}

// µs per move: nine Down and a PgDn, a thousand moves in all.
double move_us(const std::string& name, int n) {
  open(name, false);
  std::vector<int> keys;
  for (int i = 0; i < 1000; i++) keys.push_back(key(i % 10 == 9 ? "PGDOWN" : "DOWN"));
  keys.push_back(key("ESC"));
  char start[32];
  std::snprintf(start, sizeof start, "CODE=%07d", n / 4);
  headless_keys({key("ESC")});
  double t0 = now();
  Sellist(2, 10, 20, 70, "CODE+NAME", start, 0, nullptr, nullptr, 0);
  double open = now() - t0;
  headless_keys(keys);
  double t = now();
  Sellist(2, 10, 20, 70, "CODE+NAME", start, 0, nullptr, nullptr, 0);
  double us = (now() - t - open) * 1e6 / 1000;
  Dbf_close(nullptr);
  return us;
}

double letter_us(const std::string& name) {
  open(name, true);
  std::vector<int> keys;
  for (int i = 0; i < 1000; i++) keys.push_back((unsigned char)kUpper[next() % (sizeof kUpper - 1)] + 0);
  keys.push_back(key("ESC"));
  headless_keys({key("ESC")});
  double t0 = now();
  Sellistn(2, 10, 20, 70, "NAME+CODE", nullptr, 0, nullptr, nullptr);
  double open = now() - t0;
  headless_keys(keys);
  double t = now();
  Sellistn(2, 10, 20, 70, "NAME+CODE", nullptr, 0, nullptr, nullptr);
  double us = (now() - t - open) * 1e6 / 1000;
  Dbf_close(nullptr);
  return us;
}

}  // namespace

int main() {
  set_edition(Edition::flatout);
  console_headless();
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("bench_lists." + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  make("big", 1000000);
  make("small", 10000);

  double big = open_us("big", 1000000, "CODE+NAME", 2000);
  double small = open_us("small", 10000, "CODE+NAME", 2000);
  figure("sellist_open_us", big, "us");
  figure("sellist_open_10k_us", small, "us");
  figure("sellist_open_1m_vs_10k", big / small, "ratio");
  figure("sellist_move_us", move_us("big", 1000000), "us");
  figure("sellist_move_10k_us", move_us("small", 10000), "us");
  figure("sellistn_letter_us", letter_us("big"), "us");
  figure("sellistn_letter_10k_us", letter_us("small"), "us");
  // Opening by a scan walks from the top to the start record.
  figure("sellist_open_scan_us", open_us("big", 1000000, "*6+CODE+NAME", 5), "us");
  figure("sellist_open_scan_10k_us", open_us("small", 10000, "*6+CODE+NAME", 50), "us");

  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  return 0;
}
