// The export's source order and its loop.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/bar.h"
#include "common/names.h"
#include "common/session.h"
#include "common/textcode.h"
#include "flatout/flatout.h"
#include "index/ntx.h"
#include "platform/charset.h"
#include "platform/files.h"
#include "platform/replace.h"
#include "screen/dialogs.h"
#include "support/errors.h"
#include "support/memory.h"
#include "table/dbf.h"

namespace {

constexpr int kExprAt = 22;     // the key expression in an index header
constexpr int kExprSize = 256;  // with its NUL

std::string private_index;  // the scratch index of this run, while it exists

// The expression in the header of an existing index file; empty when the
// file cannot be read as one.
std::string index_expression(const std::string& file) {
  int fd = file_open(file.c_str(), false);
  if (fd < 0) return {};
  char head[kExprAt + kExprSize] = {};
  long got = file_read(fd, head, sizeof head);
  file_close(fd);
  if (got < kExprAt + 1) return {};
  return std::string(head + kExprAt, strnlen(head + kExprAt, kExprSize - 1));
}

// A fresh empty file in $TMPDIR (or /tmp) for the index; the index engine
// builds into a file that exists but holds no index.
std::string make_private_index() {
  const char* dir = std::getenv("TMPDIR");
  std::string tmpl = std::string(dir && *dir ? dir : "/tmp") + "/flatout-XXXXXX.ntx";
  int fd = mkstemps(tmpl.data(), 4);
  if (fd < 0) Err_stopname("flatout - Ошибка создания временного индекса", utf8_to_cp866(tmpl).c_str(), errno);
  close(fd);
  return utf8_to_cp866(tmpl);
}

// One piece of a line: blanks, or a source field.
struct Piece {
  long blanks;
  int field;  // 0 for blanks
};

std::vector<Piece> plan(const std::vector<OutRow>& rows) {
  std::vector<Piece> pieces;
  for (const OutRow& r : rows) {
    if (r.filler) {
      if (!pieces.empty() && pieces.back().field == 0)
        pieces.back().blanks += r.filler;
      else
        pieces.push_back({r.filler, 0});
    } else if (!r.omitted) {
      pieces.push_back({0, r.field});
    }
  }
  return pieces;
}

constexpr int kMaxRestarts = 2;

// Whether the export has to start over: an index found damaged under the
// walk (a key changed in place by another program) was rebuilt, so a
// record whose key moved behind the walk would be missed, one that moved
// ahead met twice. A third repair in one run ends it.
bool walk_repaired(long* seen, int* restarts) {
  if (Ntxrepairs == *seen) return false;
  *seen = Ntxrepairs;
  if (++*restarts > kMaxRestarts) Err_stop("flatout - Таблица изменяется во время выгрузки", EAGAIN);
  return true;
}

[[noreturn]] void write_failed(const std::string& textname) {
  std::string msg = "flatout - Ошибка записи файла " + textname;
  Err_stop(msg.c_str(), file_error());
}

// A numeric field trimmed and padded on the left with "0" to its width.
void append_number(std::string& line, const char* v, std::size_t len) {
  std::size_t a = 0, b = len;
  while (a < b && v[a] == ' ') a++;
  while (b > a && v[b - 1] == ' ') b--;
  line.append(len - (b - a), '0');
  line.append(v + a, b - a);
}

}  // namespace

void open_source(const std::string& table, const std::string& key, const std::string& filter) {
  // The export only reads its table: it is never written, and an
  // operation that a killed run left pending in it is refused.
  Dbfuse_readonly(table.c_str(), nullptr, nullptr, 0);
  if (!key.empty() && key[0] != '0') {
    std::string ntx = derived_name(table, ".ntx");
    // The table's own index serves when it has this expression (or is
    // missing: then it is built and kept); one with another expression
    // belongs to an application and is left alone.
    if (!file_exists(ntx.c_str()) || STRICMPB(index_expression(ntx).c_str(), key.c_str()) == 0) {
      Ntxuse(ntx.c_str(), key.c_str());
    } else {
      private_index = make_private_index();
      temp_keep(private_index);
      Ntxuse(private_index.c_str(), key.c_str());
      // Open now: the name can go, the file lasts while the index is open.
      file_delete(private_index.c_str());
      temp_forget(private_index);
    }
  }
  if (!filter.empty()) {
    Dbffilter(filter.c_str());
    Ntxtop();
  }
}

void close_source() {
  Dbf_close(nullptr);
  private_index.clear();
}

long unload(const std::vector<OutRow>& rows, const std::string& textname) {
  std::vector<Piece> pieces = plan(rows);
  Bar bar{0, 0};
  SavedBlock under = progress(" Выгрузка Dbf ", &bar.scale, 7, 6, "б/с+");
  mem_free(under);  // the window stays until the screen is restored

  std::string tmp;
  int fd = file_create_beside(textname.c_str(), ".tmp", &tmp);
  TextFile* out = fd >= 0 ? text_fdopen(fd, "w") : nullptr;
  if (!out) {
    std::string msg = "flatout - Ошибка создания файла " + textname;
    Err_stop(msg.c_str(), file_error());
  }
  long count = 0;
  std::string line;
  long repairs = Ntxrepairs;
  int restarts = 0;
  for (Ntxtop();; Ntxskip(1)) {
    while (walk_repaired(&repairs, &restarts)) {
      if (!text_rewrite(out)) write_failed(textname);
      count = 0;
      bar_restart(&bar);
      Ntxtop();
    }
    if (Dbfeof()) break;
    line.clear();
    for (const Piece& p : pieces) {
      if (!p.field) {
        line.append(static_cast<std::size_t>(p.blanks), ' ');
        continue;
      }
      const char* v = Getfld(nullptr, p.field);
      if (fldtype == 'N')
        append_number(line, v, fldlen);
      else
        line.append(v, fldlen);
    }
    line += '\n';
    line_out(&line, Dbfrecno());
    if (!text_write(out, line.data(), line.size())) write_failed(textname);
    bar_show(&bar, ++count);
  }
  if (text_close(out) != 0) write_failed(textname);
  close_source();
  rename_over(tmp, textname);
  file_delete("unload.opf");
  bar_full(&bar);
  return count;
}
