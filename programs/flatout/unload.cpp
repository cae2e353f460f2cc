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
  Dbfuse(table.c_str(), nullptr, nullptr, 0);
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

  std::string tmp = temp_beside(textname, ".tmp");
  temp_keep(tmp);
  TextFile* out = text_open(tmp.c_str(), "w");
  if (!out) {
    std::string msg = "flatout - Ошибка создания файла " + textname;
    Err_stop(msg.c_str(), file_error());
  }
  long count = 0;
  std::string line;
  for (; !Dbfeof(); Ntxskip(1)) {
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
    if (!text_write(out, line.data(), line.size())) {
      std::string msg = "flatout - Ошибка записи файла " + textname;
      Err_stop(msg.c_str(), file_error());
    }
    bar_show(&bar, ++count);
  }
  if (text_close(out) != 0) {
    std::string msg = "flatout - Ошибка записи файла " + textname;
    Err_stop(msg.c_str(), file_error());
  }
  close_source();
  rename_over(tmp, textname);
  temp_forget(tmp);
  file_delete("unload.opf");
  bar_full(&bar);
  return count;
}
