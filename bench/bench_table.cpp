// The table engine on a table of a million records: creating it by
// appends, walking it in record order reading every field, appending,
// marking records deleted and packing. The walk is compared with a plain
// copy of the same file (cat to /dev/null) measured in the same run.
#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "benchutil.h"
#include "index/ntx.h"
#include "platform/console.h"
#include "table/dbf.h"

namespace {

constexpr int kRecords = 1000000;
constexpr int kAppends = 100000;

using bench::figure;
using bench::now;

void fill(int i) {
  char buf[32];
  Dbfblank();
  std::snprintf(buf, sizeof buf, "Иванов %d", i);
  Putfld("", 1, buf);
  Putfld("", 2, i % 3 ? "Москва" : "Санкт-Петербург");
  std::snprintf(buf, sizeof buf, "%10.2f", (i % 100000) / 7.0);
  Putfld("", 3, buf);
  std::snprintf(buf, sizeof buf, "19%02d%02d%02d", 50 + i % 50, 1 + i % 12, 1 + i % 28);
  Putfld("", 4, buf);
  std::snprintf(buf, sizeof buf, "%06d", i % 1000000);
  Putfld("", 5, buf);
}

// Reads every field of every visible record; the sum keeps the work done.
long walk() {
  long sum = 0;
  Dbfuse("bench", nullptr, nullptr, 0);
  for (Ntxtop(); !Dbfeof(); Ntxskip(+1))
    for (int f = 1; f <= 5; f++) sum += static_cast<unsigned char>(Getfld("", f)[fldlen - 1]);
  Dbf_close(nullptr);
  return sum;
}

// cat file > /dev/null, started and waited for.
double cat_seconds(const char* file) {
  double t = now();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, 1) < 0) _exit(127);
    execlp("cat", "cat", file, static_cast<char*>(nullptr));
    _exit(127);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) std::exit(1);
  return now() - t;
}

}  // namespace

int main() {
  console_headless();
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/benchtable.XXXXXX";
  if (!mkdtemp(tmpl.data())) return 1;
  std::filesystem::current_path(tmpl);

  Dbf_creat("bench", "NAME,,C,20;CITY,,C,15;SUMMA,,N,10,2;BORN,,D;CODE,,C,6");
  Dbfuse("bench", nullptr, nullptr, 0);
  double t = now();
  for (int i = 1; i <= kRecords; i++) {
    fill(i);
    Dbfappend();
  }
  double create = now() - t;
  std::int32_t reclen = Curarea->header.reclen;
  Dbf_close(nullptr);
  figure("table_record_length", reclen, "bytes");
  figure("table_create", kRecords / create, "records/s");
  double mb = std::filesystem::file_size("bench.dbf") / 1e6;
  figure("table_size", mb, "MB");

  // Best of five for both, taken in turns, the file in the page cache.
  double walk_s = 1e9, cat_s = 1e9;
  long sum = 0;
  for (int round = 0; round < 5; round++) {
    double c = cat_seconds("bench.dbf");
    if (c < cat_s) cat_s = c;
    t = now();
    sum += walk();
    double w = now() - t;
    if (w < walk_s) walk_s = w;
  }
  figure("table_cat", cat_s * 1000, "ms");
  figure("table_cat_rate", kRecords / cat_s, "records/s");
  figure("table_walk", walk_s * 1000, "ms");
  figure("table_walk_rate", kRecords / walk_s, "records/s");
  figure("table_walk_vs_cat", walk_s / cat_s, "ratio");

  Dbfuse("bench", nullptr, nullptr, 0);
  t = now();
  for (int i = 1; i <= kAppends; i++) {
    fill(kRecords + i);
    Dbfappend();
  }
  double app = now() - t;
  figure("table_append", kAppends / app, "records/s");

  const int total = kRecords + kAppends;
  t = now();
  for (int i = 1; i <= total; i += 10) {
    Dbfgoto(i);
    Dbfdel();
  }
  double del = now() - t;
  figure("table_delete", (total / 10) / del, "records/s");

  t = now();
  Dbfpack();
  double pack = now() - t;
  std::int32_t kept = Dbfcount();
  Dbf_close(nullptr);
  figure("table_pack", total / pack, "records/s");
  figure("table_pack_kept", kept, "records");

  std::filesystem::current_path("/");
  std::filesystem::remove_all(tmpl);
  return sum == 0 || kept != total - total / 10 ? 1 : 0;
}
