// Helpers the fuzz targets share.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz.h"
#include "index/ntx.h"
#include "table/dbf.h"

namespace fuzz {

// Ends in abort(), so the process dies by a signal: the replay driver passes a child that exits
// with any status, and an exit here would count as success.
void fail(const char* what) {
  std::fprintf(stderr, "fuzz target: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

void write_file(const char* name, const unsigned char* data, std::size_t size) {
  FILE* f = std::fopen(name, "wb");
  if (!f) fail("cannot write the input file");
  // Empty input skips the write but still leaves an empty file, since fopen has already created
  // it.
  if (size && std::fwrite(data, 1, size, f) != size) fail("cannot write the input file");
  if (std::fclose(f) != 0) fail("cannot write the input file");
}

// Callers compare the result's length with size: shorter means a NUL was found, and the rest of
// the input starts one byte after it.
std::string text(const unsigned char* data, std::size_t size) {
  std::string s(reinterpret_cast<const char*>(data), size);
  std::size_t nul = s.find('\0');
  if (nul != std::string::npos) s.resize(nul);
  return s;
}

namespace {

// Low byte first; a header length of 161 is stored as A1 00. The string must already reach at + 1.
void put16(std::string& b, std::size_t at, unsigned v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}

// Cutting first keeps the pad count from going below zero. Right alignment turns "12.50" in 7
// bytes into two blanks and the number.
std::string field(const std::string& v, int length, bool right) {
  std::string s = v.substr(0, length);
  std::string pad(length - s.size(), ' ');
  return right ? pad + s : s + pad;
}

// The name is copied unchecked and must stay under 11 bytes, so that a NUL remains before the type
// at offset 11.
std::string descriptor(const char* name, char type, int length, int decimals) {
  std::string d(32, '\0');
  std::memcpy(d.data(), name, std::strlen(name));
  d[11] = type;
  d[16] = static_cast<char>(length);
  d[17] = static_cast<char>(decimals);
  return d;
}

}  // namespace

void write_table(const char* name, int nrec, int note) {
  static const char* const names[] = {"Иванов", "Петров", "Сидоров", "ivanov", "Абрамов", "", "Яковлев", "Orlov", "Иванова"};
  static const char* const cities[] = {"Тула", "Москва", "Омск", "", "Tver"};
  static const char* const sums[] = {"12.50", "-3.00", "100.00", "", "0.01", "9999.99", "7"};
  const int ncols = note ? 5 : 4;
  // The leading 1 is the deletion mark; the rest must match the widths in the descriptors below,
  // 34 bytes in all when note is 0.
  const int reclen = 1 + 10 + 8 + 7 + 8 + note;
  const int hdrlen = 32 + 32 * ncols + 1;
  std::string b(32, '\0');
  b[0] = 0x03;
  b[1] = 26, b[2] = 12, b[3] = 24;  // fixed, so that the stamp is too
  put16(b, 4, nrec);
  put16(b, 8, hdrlen);
  put16(b, 10, reclen);
  b += descriptor("NAME", 'C', 10, 0);
  b += descriptor("CITY", 'C', 8, 0);
  b += descriptor("SUMMA", 'N', 7, 2);
  b += descriptor("DAT", 'D', 8, 0);
  if (note) b += descriptor("NOTE", 'C', note, 0);
  b += '\x0D';
  for (int i = 0; i < nrec; i++) {
    // Indexes 3, 10, 17 and so on are marked deleted, so a table of 12 records has 10 live ones.
    b += i % 7 == 3 ? '*' : ' ';
    std::string who = names[i % 9];
    if (i >= 40) who += std::to_string(i);  // more names, so that keys differ
    b += field(who, 10, false);
    b += field(cities[i % 5], 8, false);
    b += field(sums[i % 7], 7, true);
    char date[9];
    // Days stop at 28, so the date is valid in every month; index 0 gives 19900101.
    std::snprintf(date, sizeof date, "%04d%02d%02d", 1990 + i % 13, 1 + i % 12, 1 + i % 28);
    b += i % 11 == 5 ? std::string(8, ' ') : std::string(date);
    // Index 3 gives "---10": three dashes, then 111 % 101.
    if (note) b += field(std::string(i % 4, '-') + std::to_string(i * 37 % 101), note, false);
  }
  b += '\x1A';
  write_file(name, reinterpret_cast<const unsigned char*>(b.data()), b.size());
}

namespace {

void fetch_all() {
  WorkArea* a = Curarea;
  for (int i = 1; a && i <= a->nfields; i++)
    if (!Getfld(nullptr, i)) fail("a field of the loaded record has no value");
}

}  // namespace

std::vector<std::int32_t> walk_forward(long limit) {
  std::vector<std::int32_t> seen;
  for (Ntxtop(); !Dbfeof(); Ntxskip(+1)) {
    // Checked before the record is added, so exactly limit records pass and one more aborts.
    if (static_cast<long>(seen.size()) >= limit) fail("the walk to the bottom does not end");
    fetch_all();
    seen.push_back(Dbfrecno());
  }
  return seen;
}

std::vector<std::int32_t> walk_back(long limit) {
  std::vector<std::int32_t> seen;
  for (Ntxbottom(); !Dbfbof(); Ntxskip(-1)) {
    if (static_cast<long>(seen.size()) >= limit) fail("the walk to the top does not end");
    fetch_all();
    seen.push_back(Dbfrecno());
  }
  return seen;
}

void walk_both(long limit) {
  std::vector<std::int32_t> down = walk_forward(limit);
  std::vector<std::int32_t> up = walk_back(limit);
  // The upward walk is reversed before comparing; only record numbers are compared, not field
  // contents.
  if (std::vector<std::int32_t>(up.rbegin(), up.rend()) != down) fail("the walks both ways differ");
}

}  // namespace fuzz

// A sanitizer report ends the process by a signal, as a crash does, so
// that it cannot pass for a fatal exit of the library with some code.
extern "C" const char* __asan_default_options() { return "abort_on_error=1:detect_leaks=1:symbolize=1"; }
// Without halt_on_error a recoverable report would only be printed, and the run could go on to a
// normal exit.
extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:abort_on_error=1:print_stacktrace=1"; }
