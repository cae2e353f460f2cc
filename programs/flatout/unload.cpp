// The export's source order and its loop.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/closing.h"
#include "common/names.h"
#include "common/session.h"
#include "common/textcode.h"
#include "flatout/flatout.h"
#include "index/ntx.h"
#include "platform/charset.h"
#include "platform/files.h"
#include "platform/replace.h"
#include "platform/signals.h"
#include "platform/tempfile.h"
#include "screen/dialogs.h"
#include "support/bytes.h"
#include "support/errors.h"
#include "support/memory.h"
#include "table/dbf.h"

namespace {

std::string private_index;  // the scratch index of this run, while it exists

// A fresh empty file in $TMPDIR (or /tmp) for the index; the index engine
// builds into a file that exists but holds no index.
std::string make_private_index() {
  std::string name;
  int fd = file_temp_named("flatout-", ".ntx", &name);
  if (fd < 0) Err_stopname("flatout - Ошибка создания временного индекса", file_temp_dir().c_str(), file_error());
  file_close(fd);
  return name;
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

// How a line is made from the bytes of a record: blanks, bytes copied as
// they lie (fields side by side in the record and in the line are one
// copy), or a numeric field trimmed and zero-filled.
struct Step {
  enum Kind { blanks, bytes, number } kind;
  std::size_t from, len;  // in the record; len blanks for blanks
};

struct Layout {
  std::vector<Step> steps;
  std::size_t width = 0;  // of a line, without its end
  std::size_t first = 0, last = 0;  // the record's bytes the line takes
};

// The steps for the source table, now current.
Layout layout(const std::vector<Piece>& pieces) {
  Layout l;
  for (const Piece& p : pieces) {
    if (!p.field) {
      l.steps.push_back({Step::blanks, 0, static_cast<std::size_t>(p.blanks)});
    } else {
      Getfld(nullptr, p.field);
      Step s{fldtype == 'N' ? Step::number : Step::bytes, static_cast<std::size_t>(Fldoffset(p.field)), fldlen};
      Step* last = l.steps.empty() ? nullptr : &l.steps.back();
      if (s.kind == Step::bytes && last && last->kind == Step::bytes && last->from + last->len == s.from)
        last->len += s.len;
      else
        l.steps.push_back(s);
    }
    l.width += p.field ? fldlen : static_cast<std::size_t>(p.blanks);
  }
  for (const Step& s : l.steps) {
    if (s.kind == Step::blanks) continue;
    if (l.first == l.last || s.from < l.first) l.first = s.from;
    if (s.from + s.len > l.last) l.last = s.from + s.len;
  }
  return l;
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

// A numeric field trimmed and padded on the left with "0" to its width.
// The zeros go in moves of 16, which may pass the field's end: the line's
// room has kSlack bytes more.
constexpr std::size_t kSlack = 16;
char* put_number(char* to, const char* v, std::size_t len) {
  static const char zeros[16] = {'0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0'};
  std::size_t a = 0, b = len;
  while (a < b && v[a] == ' ') a++;
  while (b > a && v[b - 1] == ' ') b--;
  for (std::size_t i = 0; i < len - (b - a); i += 16) std::memcpy(to + i, zeros, 16);
  copy_bytes(to + len - (b - a), v + a, b - a);
  return to + len;
}

// The line of record rec at to; its end.
char* make_line(const Layout& l, const char* rec, char* to) {
  for (const Step& s : l.steps) {
    switch (s.kind) {
      case Step::blanks: fill_bytes(to, ' ', s.len); to += s.len; break;
      case Step::bytes: copy_bytes(to, rec + s.from, s.len); to += s.len; break;
      case Step::number: to = put_number(to, rec + s.from, s.len); break;
    }
  }
  return to;
}

// Whether a line feed is among n bytes: sixteen at a time, since a
// library call for a line's few dozen bytes costs more than the search.
// (The record is searched rather than the line just made from it: loads
// that span the line's fresh small stores would wait for them.)
bool has_line_feed(const char* s, std::size_t n) {
  typedef char v16 __attribute__((vector_size(16)));
  if (n < 16) return std::memchr(s, '\n', n) != nullptr;
  v16 any{};
  v16 feeds{};
  for (int k = 0; k < 16; k++) feeds[k] = '\n';
  for (std::size_t i = 0;; i += 16) {
    if (i + 16 > n) i = n - 16;  // the last, overlapping
    v16 w;
    std::memcpy(&w, s + i, 16);
    any |= w == feeds;
    if (i + 16 == n) break;
  }
  std::uint64_t lo, hi;
  std::memcpy(&lo, &any, 8);
  std::memcpy(&hi, reinterpret_cast<const char*>(&any) + 8, 8);
  return (lo | hi) != 0;
}

[[noreturn]] void write_failed(const std::string& textname) {
  std::string msg = "flatout - Ошибка записи файла " + textname;
  Err_stop(msg.c_str(), file_error());
}

// The text stream the lines go to. Lines are made in place in the
// stream's buffer, as many as its free part holds before they are handed
// over; a line feed inside a field goes through the stream's own write,
// which turns it into a line end as it does every other one, and so do
// the lines of a text in another character set, converted on the way.
struct Lines {
  TextFile* out;
  const std::string& textname;
  char* at = nullptr;  // where the next line goes in the buffer
  std::size_t room = 0, used = 0;
  std::string spare = {};

  void hand_over() {
    text_wrote(out, used);
    drop();
  }
  // Forgets the lines not handed over, and the room: the stream is to be
  // written anew.
  void drop() {
    at = nullptr;
    room = used = 0;
  }

  void put(const Layout& l, const char* rec, long recno) {
    const std::size_t n = l.width + 2;
    if (!text_recode()) [[likely]] {
      if (room - used < n + kSlack) [[unlikely]] {
        hand_over();
        at = text_reserve(out, n + kSlack, &room);
      }
      if (at && !has_line_feed(rec + l.first, l.last - l.first)) [[likely]] {
        char* end = make_line(l, rec, at + used);
        end[0] = '\r';
        end[1] = '\n';
        used += n;
        return;
      }
    }
    // The line through the stream's own write, in the text's character
    // set when it is another.
    hand_over();
    spare.resize(l.width + 1 + kSlack);
    make_line(l, rec, spare.data());
    spare[l.width] = '\n';
    spare.resize(l.width + 1);
    line_out(&spare, recno);
    if (!text_write(out, spare.data(), spare.size())) write_failed(textname);
  }

};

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
    if (!file_exists(ntx.c_str()) || STRICMPB(Ntxfileexpr(ntx.c_str()).c_str(), key.c_str()) == 0) {
      Ntxuse(ntx.c_str(), key.c_str());
    } else {
      private_index = make_private_index();
      temps_keep(private_index.c_str());
      Ntxuse(private_index.c_str(), key.c_str());
      // Open now: the name can go, the file lasts while the index is open.
      file_delete(private_index.c_str());
      temps_forget(private_index.c_str());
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
  Layout lay = layout(plan(rows));
  ProgressBar bar = progress_bar(7, 6, "б/с+");
  SavedBlock under = progress(" Выгрузка Dbf ", &bar.step, 7, 6, "б/с+");
  mem_free(under);  // the window stays until the screen is restored

  std::string tmp;
  int fd = file_create_beside(textname.c_str(), ".tmp", &tmp);
  TextFile* out = fd >= 0 ? text_fdopen(fd, "w") : nullptr;
  if (!out) {
    std::string msg = "flatout - Ошибка создания файла " + textname;
    Err_stop(msg.c_str(), file_error());
  }
  long count = 0;
  Lines lines{out, textname};
  long repairs = Ntxrepairs;
  int restarts = 0;
  for (Ntxtop();; Ntxskip(1)) {
    while (walk_repaired(&repairs, &restarts)) {
      lines.drop();
      if (!text_rewrite(out)) write_failed(textname);
      count = 0;
      progress_empty(&bar);
      Ntxtop();
    }
    if (Dbfeof()) break;
    lines.put(lay, Dbfrecord(), Dbfrecno());
    progress_fill(&bar, ++count);
  }
  lines.hand_over();
  if (text_close(out) != 0) write_failed(textname);
  close_source();
  rename_over(tmp, textname);
  file_delete("unload.opf");
  progress_full(&bar);
  return count;
}
