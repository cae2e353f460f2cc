// A text file and a field list for the import: the rows are written to
// opsdbf.dbf as the field form would leave them, checked, and the text
// loaded into a new table. The input up to its first NUL is the field
// list, a row a line with its four values separated by "," (name, type,
// width, decimals, as typed); the rest is the text file. A refused row is
// a fatal exit. A loaded table holds one record per line, and each
// character field the columns of its line.
#include <cstring>
#include <string>
#include <vector>

#include "flatin/flatin.h"
#include "fuzz.h"
#include "table/dbf.h"

namespace {

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == sep) out.emplace_back();
    else out.back() += c;
  }
  return out;
}

void write_rows(const std::string& list) {
  if (Dbf_creat("opsdbf.dbf", "FNAME,,C,10;FTYP,,C,1;FLEN,,N,4;FPTR,,N,2;") != 0) fuzz::fail("cannot create opsdbf.dbf");
  Dbfuse("opsdbf.dbf", nullptr, nullptr, 0);
  for (const std::string& line : split(list, '\n')) {
    if (line.empty()) continue;
    std::vector<std::string> v = split(line, ',');
    Dbfblank();
    for (std::size_t i = 0; i < v.size() && i < 4; i++) Putfld(nullptr, int(i) + 1, v[i].c_str());
    Dbfappend();
  }
  Dbf_close(nullptr);
}

// The lines of the text as the load reads them (CR LF ends a line as LF
// does, a Ctrl-Z ends the text when only line ends and Ctrl-Z follow it);
// false when one holds a NUL, which ends the text of a field.
bool plain_lines(const unsigned char* p, std::size_t n, std::vector<std::string>* lines) {
  std::size_t tail = n;
  while (tail > 0 && (p[tail - 1] == '\r' || p[tail - 1] == '\n' || p[tail - 1] == 0x1A)) tail--;
  for (std::size_t i = tail; i < n; i++)
    if (p[i] == 0x1A) {
      n = i;
      break;
    }
  std::string cur;
  bool plain = true;
  for (std::size_t i = 0; i < n; i++) {
    if (p[i] == 0) plain = false;
    if (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n') continue;
    if (p[i] == '\n') lines->push_back(cur), cur.clear();
    else cur += char(p[i]);
  }
  if (!cur.empty()) lines->push_back(cur);
  return plain;
}

std::string trimmed_right(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

void fuzz_one(const unsigned char* data, std::size_t size) {
  std::string list = fuzz::text(data, size);
  std::size_t at = list.size() < size ? list.size() + 1 : size;
  fuzz::write_file("t.txt", data + at, size - at);
  write_rows(list);

  InDescription d;
  read_description(&d);
  long count = load(d, "t.txt", "t.dbf");

  Dbfuse("t", nullptr, nullptr, 0);
  if (Dbfreccount() != count) fuzz::fail("the table does not hold the records the load counted");
  std::vector<std::string> lines;
  bool plain = plain_lines(data + at, size - at, &lines);
  if (count != long(lines.size())) fuzz::fail("the table does not hold one record per line");
  if (!plain) return;
  fuzz::walk_both(count + 1);
  for (long n = 1; n <= count; n++) {
    Dbfgoto(n);
    const std::string& line = lines[std::size_t(n - 1)];
    long pos = 0;
    int field = 0;
    for (const InRow& r : d.rows) {
      if (r.filler) {
        pos += r.filler;
        continue;
      }
      field++;
      if (r.textless) continue;
      std::string v = Getfld(nullptr, field);
      long w = fldlen;
      if (fldtype == 'C') {
        std::string want = pos < long(line.size()) ? line.substr(std::size_t(pos), std::size_t(w)) : "";
        want = want.substr(0, std::strlen(want.c_str()));
        if (trimmed_right(v) != trimmed_right(want)) fuzz::fail("a character field does not hold its columns");
      }
      pos += w;
    }
  }
  Dbf_close(nullptr);
}
