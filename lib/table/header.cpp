// The file header in and out of its 32 stored bytes.
#include <cstring>

#include "support/bytes.h"

#include "table/dbf.h"

// Bytes 0 to 14 become named fields and the last 17 are carried unread in rest, so dbfhdr_encode
// gives back all 32 bytes unchanged.
void dbfhdr_decode(const unsigned char raw[32], DbfHeader* h) {
  h->version = raw[0];
  h->year = raw[1];
  h->month = raw[2];
  h->day = raw[3];
  h->nrec = static_cast<std::int32_t>(rd32(raw + 4));
  h->hdrlen = rd16(raw + 8);
  h->reclen = rd16(raw + 10);
  h->minute = raw[12];
  h->second = raw[13];
  h->second2 = raw[14];
  std::memcpy(h->rest, raw + 15, 17);
}

// Offsets must mirror dbfhdr_decode; dbf_writecount also relies on the record count being at byte
// 4.
void dbfhdr_encode(const DbfHeader* h, unsigned char raw[32]) {
  raw[0] = h->version;
  raw[1] = h->year;
  raw[2] = h->month;
  raw[3] = h->day;
  wr32(raw + 4, static_cast<std::uint32_t>(h->nrec));
  wr16(raw + 8, h->hdrlen);
  wr16(raw + 10, h->reclen);
  raw[12] = h->minute;
  raw[13] = h->second;
  raw[14] = h->second2;
  std::memcpy(raw + 15, h->rest, 17);
}
