// Creating a table file from a field-description string.
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/replace.h"
#include "support/arrays.h"
#include "support/bytes.h"
#include "support/dstr.h"
#include "support/errors.h"
#include "support/memory.h"
#include "table/dbf.h"
#include "table/dbfint.h"

namespace {

constexpr int kMaxFields = (65535 - 34) / 32;  // the header length is 16-bit
constexpr std::uint8_t kCodePage866 = 0x26;

[[noreturn]] void bad_description() { Err_stop("Dbf_creat - Ошибка в описании полей!", 4); }

// Encodes one entry into its 32-byte descriptor; returns the field length.
long describe(const char* entry, long offset, unsigned char* d) {
  Marr parts = nullptr;
  int k = STRSPLIT(entry, &parts, ',');
  if (k == 0) bad_description();
  std::size_t namelen = std::strlen(parts[1]);
  if (namelen == 0 || namelen > 10) bad_description();
  char type = 'C';
  if (k >= 3) {
    type = parts[3][0];
    if (!type || !std::strchr("CNDG", type)) Err_stop("Dbf_creat - Неверный тип поля!", 4);
  }
  long length = k >= 4 ? leading_int(parts[4]) : 10;
  if (type == 'D') length = 8;
  long decimals = k >= 5 ? leading_int(parts[5]) : 0;
  if (type == 'C') decimals = 0;  // bytes 16-17 hold the length instead
  if (length <= 0 || (type != 'C' && length > 255)) bad_description();
  if (decimals < 0 || (decimals > 0 && decimals >= length)) bad_description();

  std::memset(d, 0, 32);
  std::memcpy(d, parts[1], namelen);
  d[11] = static_cast<unsigned char>(type);
  wr16(d + 12, static_cast<unsigned>(offset));
  wr16(d + 14, static_cast<unsigned>(length));
  if (type == 'C') {
    wr16(d + 16, static_cast<unsigned>(length));
  } else {
    d[16] = static_cast<unsigned char>(length);
    d[17] = static_cast<unsigned char>(decimals);
  }
  if (k >= 2) {
    std::memset(d + 18, ' ', 13);
    std::size_t n = strnlen(parts[2], 13);
    std::memcpy(d + 18, parts[2], n);
  }
  M_AFREE(&parts);
  return length;
}

}  // namespace

namespace {

// The header, the descriptors and the end bytes of a new table without
// records; *size gets their length. The caller frees the bytes.
unsigned char* new_table(const char* description, std::size_t* size) {
  Marr entries = nullptr;
  int n = STRSPLIT(description, &entries, ';');
  if (n == 0) Err_stop("Dbf_creat - Отсутствует описание полей!", 4);
  if (n > kMaxFields) bad_description();

  *size = 32 + 32 * static_cast<std::size_t>(n) + 3;
  unsigned char* buf = static_cast<unsigned char*>(mem_alloc(*size, "Dbf_create - Field:"));
  std::memset(buf, 0, *size);
  long offset = 1;
  for (int i = 1; i <= n; i++) {
    offset += describe(entries[i], offset, buf + 32 * i);
    if (offset > 65535) bad_description();
  }
  M_AFREE(&entries);

  DateTime now = clk_now();
  DbfHeader h{};
  h.version = 3;
  h.year = static_cast<std::uint8_t>(now.year % 100);
  h.month = static_cast<std::uint8_t>(now.month);
  h.day = static_cast<std::uint8_t>(now.day);
  h.nrec = 0;
  h.hdrlen = static_cast<std::uint16_t>(32 * n + 34);
  h.reclen = static_cast<std::uint16_t>(offset);
  h.minute = static_cast<std::uint8_t>(now.minute);
  h.second = static_cast<std::uint8_t>(now.second);
  h.second2 = static_cast<std::uint8_t>(now.hour);  // the third time byte holds the hour
  // Byte 29, the code page mark: 0x26 is code page 866, so that readers
  // that go by it show the text right without being told.
  h.rest[29 - 15] = kCodePage866;
  dbfhdr_encode(&h, buf);
  buf[*size - 3] = 0x0D;
  buf[*size - 2] = 0x00;
  buf[*size - 1] = 0x1A;
  return buf;
}

// The new table written under a temporary name beside the table's file,
// which *temp gets; a failure ends the run, leaving nothing.
void create_beside(const char* table, const char* description, std::string* temp) {
  std::size_t size = 0;
  unsigned char* buf = new_table(description, &size);
  Dstr file = nullptr;
  dbf_basename(table, &file);
  STRADD(&file, ".dbf");
  int fd = file_create_beside(file, ".dbf", temp);
  bool ok = fd >= 0 && file_write(fd, buf, size) >= 0;
  int err = file_error();
  if (fd >= 0 && file_close(fd) != 0 && ok) ok = false, err = file_error();
  if (!ok && fd >= 0) file_discard(temp->c_str());
  mem_free(buf);
  if (!ok) Err_stopname("Db_create - Ошибка создания файла !", file, err);
  STRFREE(&file);
}

}  // namespace

int Dbf_creat(const char* table, const char* description) {
  std::string temp;
  create_beside(table, description, &temp);
  Dstr file = nullptr;
  dbf_basename(table, &file);
  STRADD(&file, ".dbf");
  // An existing table gives way only to a whole new one.
  bool ok = file_rename_over(temp.c_str(), file) == 0;
  int err = file_error();
  if (!ok) Err_stopname("Db_create - Ошибка создания файла !", file, err);
  STRFREE(&file);
  return 0;
}

int Dbf_creat_beside(const char* table, const char* description, Dstr* temp) {
  std::string name;
  create_beside(table, description, &name);
  STRCPY(temp, name.c_str());
  return 0;
}
