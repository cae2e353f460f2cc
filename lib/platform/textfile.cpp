// Text-mode streams as DOS had them: CR LF line ends on disk, "\n" in
// memory, Ctrl-Z as the end of the text when nothing but line ends and
// Ctrl-Z follow it (elsewhere it is data, as a table's field may hold it).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "platform/files_internal.h"

namespace {

constexpr std::size_t kBufSize = 256 * 1024;
constexpr unsigned char kCtrlZ = 0x1A;

}  // namespace

struct TextFile {
  int fd;
  bool writing;
  bool failed;
  bool at_end;         // reading: end of file or Ctrl-Z seen
  std::int64_t base;   // file position of buf[0]
  std::size_t pos;     // next byte in buf
  std::size_t len;     // bytes in buf (reading)
  std::int64_t data_until;  // reading: a Ctrl-Z before this offset is data
  std::size_t nulat;   // reading: the first NUL at or after pos, or len
  char* line;          // reading: a line that spans refills, put together
  std::size_t linecap;
  unsigned char buf[kBufSize];
};

namespace {

bool flush(TextFile* f) {
  if (f->failed) return false;
  if (f->pos == 0) return true;
  if (file_write(f->fd, f->buf, f->pos) < 0) {
    f->failed = true;
    return false;
  }
  f->base += static_cast<std::int64_t>(f->pos);
  f->pos = 0;
  return true;
}

bool line_end_or_ctrl_z(unsigned char c) { return c == '\r' || c == '\n' || c == kCtrlZ; }

// Whether the Ctrl-Z at buf[z] ends the text: only line ends and Ctrl-Z
// follow it to the end of the file. The first other byte found marks every
// Ctrl-Z before it as data, so no byte is looked at twice.
bool ctrl_z_ends(TextFile* f, std::size_t z) {
  std::int64_t at = f->base + static_cast<std::int64_t>(z);
  if (at < f->data_until) return false;
  for (std::size_t i = z + 1; i < f->len; i++)
    if (!line_end_or_ctrl_z(f->buf[i])) {
      f->data_until = f->base + static_cast<std::int64_t>(i);
      return false;
    }
  unsigned char more[4096];
  for (std::int64_t from = f->base + static_cast<std::int64_t>(f->len);;) {
    long n = file_read_at(f->fd, from, more, sizeof more);
    if (n < 0) {
      f->failed = true;
      return true;
    }
    if (n == 0) return true;
    for (long i = 0; i < n; i++)
      if (!line_end_or_ctrl_z(more[i])) {
        f->data_until = from + i;
        return false;
      }
    from += n;
  }
}

// Reading: makes sure a byte is in the buffer; false at the end of the
// text or on an error.
bool fill(TextFile* f) {
  if (f->pos < f->len) return true;
  if (f->at_end || f->failed) return false;
  f->base += static_cast<std::int64_t>(f->len);
  f->pos = f->len = 0;
  long n = file_read(f->fd, f->buf, kBufSize);
  if (n < 0) {
    f->failed = true;
    return false;
  }
  if (n == 0) {
    f->at_end = true;
    return false;
  }
  f->len = static_cast<std::size_t>(n);
  // The buffer ends at a Ctrl-Z that ends the text; any other is data.
  for (std::size_t i = 0; i < f->len;) {
    const void* z = std::memchr(f->buf + i, kCtrlZ, f->len - i);
    if (!z) break;
    std::size_t at = static_cast<std::size_t>(static_cast<const unsigned char*>(z) - f->buf);
    if (ctrl_z_ends(f, at)) {
      f->len = at;
      f->at_end = true;
      break;
    }
    i = at + 1;
  }
  if (f->len == 0) return false;
  const void* nul = std::memchr(f->buf, 0, f->len);
  f->nulat = nul ? static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - f->buf) : f->len;
  return true;
}

// Whether buf[from, from + n) holds a NUL; from is at or after pos.
bool nul_in(TextFile* f, std::size_t from, std::size_t n) {
  if (f->nulat < from) {
    const void* nul = std::memchr(f->buf + from, 0, f->len - from);
    f->nulat = nul ? static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - f->buf) : f->len;
  }
  return f->nulat < from + n;
}

// Appends n bytes to the line being put together, keeping at most keep.
bool line_add(TextFile* f, std::size_t* have, const unsigned char* p, std::size_t n, std::size_t keep) {
  if (*have + n > keep) n = keep > *have ? keep - *have : 0;
  if (*have + n > f->linecap) {
    std::size_t cap = std::max<std::size_t>(*have + n, 2 * f->linecap);
    char* grown = static_cast<char*>(std::realloc(f->line, cap));
    if (!grown) {
      file_fail(ENOMEM);
      f->failed = true;
      return false;
    }
    f->line = grown;
    f->linecap = cap;
  }
  std::memcpy(f->line + *have, p, n);
  *have += n;
  return true;
}

}  // namespace

TextFile* text_open(const char* name, const char* mode) {
  bool valid = name && mode && (mode[0] == 'r' || mode[0] == 'w' || mode[0] == 'a') &&
               (mode[1] == 0 || (mode[1] == 't' && mode[2] == 0));
  if (!valid) {
    file_fail(EINVAL);
    return nullptr;
  }
  char m = mode[0];
  int fd;
  std::int64_t base = 0;
  if (m == 'r') {
    fd = file_open(name, false);
  } else if (m == 'w') {
    fd = file_create(name);
  } else {
    fd = file_open(name, true);
    if (fd < 0 && file_error() == ENOENT) fd = file_create(name);
    if (fd >= 0 && (base = file_seek(fd, 0, SEEK_END)) < 0) {
      int err = file_error();
      file_close(fd);
      file_fail(err);
      return nullptr;
    }
  }
  if (fd < 0) return nullptr;
  TextFile* f = text_fdopen(fd, mode);
  if (f) f->base = base;
  return f;
}

TextFile* text_fdopen(int fd, const char* mode) {
  auto* f = static_cast<TextFile*>(std::malloc(sizeof(TextFile)));
  if (!f) {
    file_close(fd);
    file_fail(ENOMEM);
    return nullptr;
  }
  f->fd = fd;
  f->writing = mode && mode[0] != 'r';
  f->failed = false;
  f->at_end = false;
  f->base = 0;
  f->pos = f->len = f->nulat = 0;
  f->data_until = 0;
  f->line = nullptr;
  f->linecap = 0;
  return f;
}

bool text_rewrite(TextFile* f) {
  if (!f || !f->writing || f->failed) return false;
  f->pos = 0;
  f->base = 0;
  if (file_truncate(f->fd, 0) != 0 || file_seek(f->fd, 0, SEEK_SET) != 0) {
    f->failed = true;
    return false;
  }
  return true;
}

std::size_t text_getn(char* out, int size, TextFile* f) {
  if (!f || !out || f->writing || size < 2) return 0;
  std::size_t n = 0, limit = static_cast<std::size_t>(size) - 1;
  while (n < limit && fill(f)) {
    const unsigned char* p = f->buf + f->pos;
    // The first line feed or carriage return (a Ctrl-Z that ends the text
    // ends the buffer): two scans of the library's memchr beat one loop.
    std::size_t lim = std::min(f->len - f->pos, limit - n), k = lim;
    for (int c : {int('\n'), int('\r')})
      if (const void* at = std::memchr(p, c, k)) k = static_cast<std::size_t>(static_cast<const unsigned char*>(at) - p);
    std::memcpy(out + n, p, k);
    n += k;
    f->pos += k;
    if (k == lim) continue;  // buffer used up, or the piece is full
    unsigned char c = p[k];
    f->pos++;
    if (c == '\n') {
      out[n++] = '\n';
      break;
    }
    // CR: with LF after it a line end, otherwise an ordinary character.
    if (fill(f) && f->buf[f->pos] == '\n') {
      f->pos++;
      out[n++] = '\n';
      break;
    }
    out[n++] = '\r';
  }
  if (n) out[n] = 0;
  return n;
}

const char* text_line(TextFile* f, std::size_t max, std::size_t* len, bool* nul) {
  *len = 0;
  *nul = false;
  if (!f || f->writing || !fill(f)) return nullptr;
  // Most lines lie whole in the buffer.
  const unsigned char* p = f->buf + f->pos;
  std::size_t from = f->pos, avail = f->len - f->pos;
  if (const void* at = std::memchr(p, '\n', avail)) {
    std::size_t k = static_cast<std::size_t>(static_cast<const unsigned char*>(at) - p), n = k;
    if (n > 0 && p[n - 1] == '\r') n--;
    f->pos += k + 1;
    *len = std::min(n, max);
    *nul = nul_in(f, from, *len);
    return reinterpret_cast<const char*>(p);
  }
  // The line goes on past the buffer (or is the last, without an end): put
  // together from the pieces, two bytes more than max kept, enough to tell
  // a carriage return before the line feed from the line's own text.
  const std::size_t keep = max + 2 > max ? max + 2 : max;
  std::size_t have = 0;
  bool ended = false;
  for (;;) {
    p = f->buf + f->pos;
    avail = f->len - f->pos;
    const void* at = std::memchr(p, '\n', avail);
    std::size_t k = at ? static_cast<std::size_t>(static_cast<const unsigned char*>(at) - p) : avail;
    if (!line_add(f, &have, p, k, keep)) return nullptr;
    f->pos += k;
    if (at) {
      f->pos++;
      ended = true;
      break;
    }
    if (!fill(f)) break;
  }
  if (f->failed) return nullptr;
  std::size_t n = have;
  if (ended && n > 0 && n < keep && f->line[n - 1] == '\r') n--;
  *len = std::min(n, max);
  *nul = std::memchr(f->line, 0, *len) != nullptr;
  return f->line;
}

char* text_gets(char* out, int size, TextFile* f) { return text_getn(out, size, f) ? out : nullptr; }

bool text_failed(TextFile* f) { return !f || f->failed; }

bool text_write(TextFile* f, const char* s, std::size_t n) {
  if (!f || !f->writing || f->failed) return false;
  while (n > 0) {
    const void* nl = std::memchr(s, '\n', n);
    std::size_t run = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - s) : n;
    while (run > 0) {
      if (f->pos == kBufSize && !flush(f)) return false;
      std::size_t k = std::min(run, kBufSize - f->pos);
      std::memcpy(f->buf + f->pos, s, k);
      f->pos += k, s += k, n -= k, run -= k;
    }
    if (nl) {
      if (f->pos + 2 > kBufSize && !flush(f)) return false;
      f->buf[f->pos++] = '\r';
      f->buf[f->pos++] = '\n';
      s++, n--;
    }
  }
  return true;
}

char* text_reserve(TextFile* f, std::size_t n, std::size_t* room) {
  *room = 0;
  if (!f || !f->writing || n > kBufSize) return nullptr;
  if (kBufSize - f->pos < n && !flush(f)) return nullptr;
  if (f->failed) return nullptr;
  *room = kBufSize - f->pos;
  return reinterpret_cast<char*>(f->buf + f->pos);
}

void text_wrote(TextFile* f, std::size_t n) {
  if (f && f->writing && n <= kBufSize - f->pos) f->pos += n;
}

bool text_puts(TextFile* f, const char* s) { return s && text_write(f, s, std::strlen(s)); }

std::int64_t text_tell(TextFile* f) {
  if (!f) return -1;
  return f->base + static_cast<std::int64_t>(f->pos);
}

bool text_seek(TextFile* f, std::int64_t offset, int whence) {
  if (!f) return false;
  if (f->writing && !flush(f)) return false;
  if (whence == SEEK_CUR) {
    offset += text_tell(f);
    whence = SEEK_SET;
  }
  std::int64_t at = file_seek(f->fd, offset, whence);
  if (at < 0) return false;
  f->base = at;
  f->pos = f->len = 0;
  f->at_end = false;
  return true;
}

int text_close(TextFile* f) {
  if (!f) return -1;
  bool ok = !f->writing || flush(f);
  ok = file_close(f->fd) == 0 && ok && !f->failed;
  std::free(f->line);
  std::free(f);
  return ok ? 0 : -1;
}
