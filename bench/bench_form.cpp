// The form driver over a table of a million records with an index: an
// 18-line block form answering the moves MD, NS, PS, SD and SU 1,000 times
// each (microseconds and records read per key), and a query whose only
// match is the last record in key order, beside a key-order walk of the
// same index measured in the same run. Records read are counted through
// the application's filter routine, which every step asks once per record.
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "form/form.h"
#include "benchutil.h"
#include "index/ntx.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "screen/keyboard.h"
#include "table/dbf.h"

#ifndef FORM_BENCH_RECORDS
#define FORM_BENCH_RECORDS 1000000
#endif

namespace {

constexpr int kRecords = FORM_BENCH_RECORDS;
constexpr int kPresses = 1000;

using bench::figure;
using bench::now;

long reads = 0;
int counting(const char*) {
  reads++;
  return 1;
}

void make_table() {
  Dbf_creat("bench", "CODE,,C,6;NAME,,C,20;CITY,,C,15;SUMMA,,N,10,2;BORN,,D,8;");
  Dbfuse("bench", nullptr, nullptr, 0);
  char buf[32];
  for (int i = 1; i <= kRecords; i++) {
    Dbfblank();
    // The code of the record last in name order is the only one with letters.
    std::snprintf(buf, sizeof buf, "%06d", i % 1000000);
    Putfld("", 1, i == kRecords / 2 ? "QQQQQQ" : buf);
    std::snprintf(buf, sizeof buf, i == kRecords / 2 ? "Яковлев" : "Иванов %07lld", (i * 7919LL) % kRecords);
    Putfld("", 2, buf);
    Putfld("", 3, i % 3 ? "Москва" : "Санкт-Петербург");
    std::snprintf(buf, sizeof buf, "%10.2f", (i % 100000) / 7.0);
    Putfld("", 4, buf);
    std::snprintf(buf, sizeof buf, "19%02d%02d%02d", 50 + i % 50, 1 + i % 12, 1 + i % 28);
    Putfld("", 5, buf);
    Dbfappend();
  }
  Dbf_close(nullptr);
  Dbfuse("bench", "byname", "NAME", 0);  // builds the index
  Dbf_close(nullptr);
}

void make_form() {
  FILE* f = std::fopen("bench.opf", "w");
  std::fputs(
      "FN:CODE,NAME,CITY,SUMMA,BORN\nFT:C,C,C,N,G\nFL:6,20,15,10,10\nFD:6,20,15,10,10\nFP:0,0,0,2,0\n"
      "FS:3,3,3,3,3\nFC:0,7,28,44,55\nBMB;18;1;\n",
      f);
  std::fclose(f);
}

std::vector<int> keys(const char* mnemonic, int n) {
  std::vector<int> v(std::size_t(n), keycode(mnemonic));
  v.push_back(keycode("ES"));
  return v;
}

// One run of the form over the keys: seconds and records read.
void run(const std::vector<int>& k, double* seconds, long* counted) {
  headless_clear_keys();
  headless_keys(k);
  reads = 0;
  double t = now();
  Formrun("B:bench;I:byname;VI:NAME;SF:*", nullptr);
  *seconds = now() - t;
  *counted = reads;
}

}  // namespace

int main() {
  set_edition(Edition::flatout);
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("bench_form." + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  console_headless();
  Dbfuserfilter = counting;
  keyinit();
  make_table();
  make_form();

  double base_s;
  long base_reads;
  run(keys("ES", 0), &base_s, &base_reads);
  long worst = 0;
  // Each move from where the last one left the form: SD and SU first put
  // the form at either end, so that PS and NS have somewhere to go.
  struct Move {
    const char* mnemonic;
    std::vector<int> prefix;
  } moves[] = {{"MD", {}}, {"NS", {}}, {"PS", {keycode("SD")}}, {"SD", {}}, {"SU", {}}};
  for (Move& m : moves) {
    std::vector<int> k = m.prefix;
    std::vector<int> rest = keys(m.mnemonic, kPresses);
    k.insert(k.end(), rest.begin(), rest.end());
    double s, p_s = base_s;
    long r, p_r = base_reads;
    if (!m.prefix.empty()) run(m.prefix.size() ? std::vector<int>{m.prefix[0], keycode("ES")} : keys("ES", 0), &p_s, &p_r);
    run(k, &s, &r);
    double us = (s - p_s) * 1e6 / kPresses;
    double per = double(r - p_r) / kPresses;
    figure(std::string("form_us_per_") + m.mnemonic, us, "us");
    figure(std::string("form_reads_per_") + m.mnemonic, per, "records");
    if (per > worst) worst = long(per + 0.5);
  }
  figure("form_reads_per_move", double(worst), "records");

  // The query: CODE QQQQQQ, which only the last record in name order holds.
  std::vector<int> q = {keycode("EQ")};
  for (const char* c = "QQQQQQ"; *c; c++) q.push_back(*c);
  q.push_back(keycode("EQ"));
  q.push_back(keycode("ES"));
  double qs;
  long qr;
  run(q, &qs, &qr);
  std::vector<int> open = {keycode("EQ"), keycode("EQ"), keycode("ES")};  // an empty query matches at once
  double os;
  long orr;
  run(open, &os, &orr);
  double query = qs - os;

  Dbfuserfilter = Dbfacceptall;
  Dbfuse("bench", "byname", "NAME", 0);
  double t = now();
  long sum = 0;
  for (Ntxtop(); !Dbfeof(); Ntxskip(+1)) sum += static_cast<unsigned char>(Getfld("", 1)[0]);
  double walk = now() - t;
  Dbf_close(nullptr);
  if (sum == 0) std::printf("(empty walk)\n");
  figure("form_query_s", query, "s");
  figure("form_walk_s", walk, "s");
  figure("form_query_vs_walk", query / walk, "ratio");

  std::filesystem::current_path(dir.parent_path());
  std::filesystem::remove_all(dir);
  return 0;
}
