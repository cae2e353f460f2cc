// The file header in and out of its 32 stored bytes.
#include <cstring>

#include "table/dbf.h"

namespace {

// Converts the 32-byte table header between its stored low-byte-first form and DbfHeader one field
// at a time, so that neither struct padding nor the machine's byte order reaches the file.
std::uint16_t get16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

void put16(unsigned char* p, std::uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

}  // namespace

void dbfhdr_decode(const unsigned char raw[32], DbfHeader* h) {
  h->version = raw[0];
  h->year = raw[1];
  h->month = raw[2];
  h->day = raw[3];
  // The top byte is widened first: as an int, a value of 128 or more shifted by 24 would run into
  // the sign bit.
  std::uint32_t n = raw[4] | (raw[5] << 8) | (raw[6] << 16) | (std::uint32_t(raw[7]) << 24);
  h->nrec = static_cast<std::int32_t>(n);
  h->hdrlen = get16(raw + 8);
  h->reclen = get16(raw + 10);
  h->minute = raw[12];
  h->second = raw[13];
  h->second2 = raw[14];
  // Bytes 15 to 31 are carried uninterpreted for dbfhdr_encode to put back.
  std::memcpy(h->rest, raw + 15, 17);
}

void dbfhdr_encode(const DbfHeader* h, unsigned char raw[32]) {
  raw[0] = h->version;
  raw[1] = h->year;
  raw[2] = h->month;
  raw[3] = h->day;
  std::uint32_t n = static_cast<std::uint32_t>(h->nrec);
  for (int i = 0; i < 4; i++) raw[4 + i] = static_cast<unsigned char>(n >> (8 * i));
  put16(raw + 8, h->hdrlen);
  put16(raw + 10, h->reclen);
  raw[12] = h->minute;
  raw[13] = h->second;
  raw[14] = h->second2;
  std::memcpy(raw + 15, h->rest, 17);
}
