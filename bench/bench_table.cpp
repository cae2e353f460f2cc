// The table engine on a table of a million records: creating it by
// appends, walking it in record order reading every field, appending,
// marking records deleted and packing. The walk is set beside reading the
// same file in the same run, like with like: in this process against
// 1 MB reads in this process, and a whole walking program (this one
// started again with "walk") against cat as whole processes.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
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

using benchutil::figure;
using benchutil::now;

constexpr int kRecords = 1000000;
constexpr int kAppends = 100000;

void fill(int i) { benchutil::fill(i, i); }

// Reads every field of every visible record; the sum keeps the work done.
long walk() {
  long sum = 0;
  Dbfuse("bench", nullptr, nullptr, 0);
  for (Ntxtop(); !Dbfeof(); Ntxskip(+1))
    for (int f = 1; f <= 5; f++) sum += static_cast<unsigned char>(Getfld("", f)[fldlen - 1]);
  Dbf_close(nullptr);
  return sum;
}

// Reads the whole file in 1 MB blocks; the sum keeps the work done.
long read_file(const char* file) {
  static char buf[1 << 20];
  int fd = open(file, O_RDONLY);
  if (fd < 0) std::exit(1);
  long sum = 0;
  for (ssize_t got; (got = read(fd, buf, sizeof buf)) > 0;) sum += buf[got - 1];
  close(fd);
  return sum;
}

// A program started and waited for, its output to /dev/null: cat of the
// file, or this program walking it. posix_spawn does not fork: a fork
// would leave every page of this process to be copied at its next write,
// a cost the measurements in this process would then pay.
double process_seconds(const char* prog, const char* arg0, const char* arg1) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  char* args[] = {const_cast<char*>(arg0), const_cast<char*>(arg1), nullptr};
  double t = now();
  pid_t pid;
  if (posix_spawn(&pid, prog, &fa, nullptr, args, environ) != 0) std::exit(1);
  int st = 0;
  waitpid(pid, &st, 0);
  double s = now() - t;
  posix_spawn_file_actions_destroy(&fa);
  if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) std::exit(1);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  set_edition(Edition::flatout);
  console_headless();
  if (argc == 2 && !std::strcmp(argv[1], "walk")) return walk() == 0;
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

  benchutil::as_if_read_from_disk("bench.dbf");
  // Best of nine for each, taken in turns, the file in the page cache.
  std::string self = std::filesystem::read_symlink("/proc/self/exe");
  std::string cat = "/bin/cat";
  double walk_s = 1e9, read_s = 1e9, prog_s = 1e9, cat_s = 1e9;
  long sum = 0;
  for (int round = 0; round < 9; round++) {
    t = now();
    sum += read_file("bench.dbf");
    read_s = std::min(read_s, now() - t);
    t = now();
    sum += walk();
    walk_s = std::min(walk_s, now() - t);
    cat_s = std::min(cat_s, process_seconds(cat.c_str(), "cat", "bench.dbf"));
    prog_s = std::min(prog_s, process_seconds(self.c_str(), "bench_table", "walk"));
  }
  figure("table_read", read_s * 1000, "ms");
  figure("table_walk", walk_s * 1000, "ms");
  figure("table_walk_rate", kRecords / walk_s, "records/s");
  figure("table_walk_vs_read", walk_s / read_s, "ratio");
  figure("table_cat", cat_s * 1000, "ms");
  figure("table_walk_program", prog_s * 1000, "ms");
  figure("table_walk_vs_cat", prog_s / cat_s, "ratio");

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
