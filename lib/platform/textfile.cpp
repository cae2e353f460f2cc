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

constexpr std::size_t kBufSize = 64 * 1024;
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
  return true;
}

// Ctrl-Z at buf[pos]: nothing from here on is text.
void stop_at_ctrl_z(TextFile* f) {
  f->at_end = true;
  f->len = f->pos;
}

bool line_end_or_ctrl_z(unsigned char c) { return c == '\r' || c == '\n' || c == kCtrlZ; }

// Whether the Ctrl-Z at buf[pos] ends the text: only line ends and Ctrl-Z
// follow it to the end of the file. The first other byte found marks every
// Ctrl-Z before it as data, so no byte is looked at twice.
bool ctrl_z_ends(TextFile* f) {
  std::int64_t at = f->base + static_cast<std::int64_t>(f->pos);
  if (at < f->data_until) return false;
  for (std::size_t i = f->pos + 1; i < f->len; i++)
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
  f->pos = f->len = 0;
  f->data_until = 0;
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
    // The first line feed, carriage return or Ctrl-Z: three scans of the
    // library's memchr beat one loop over the bytes.
    std::size_t lim = std::min(f->len - f->pos, limit - n), k = lim;
    for (int c : {int('\n'), int('\r'), int(kCtrlZ)})
      if (const void* at = std::memchr(p, c, k)) k = static_cast<std::size_t>(static_cast<const unsigned char*>(at) - p);
    std::memcpy(out + n, p, k);
    n += k;
    f->pos += k;
    if (k == lim) continue;  // buffer used up, or the piece is full
    unsigned char c = p[k];
    if (c == kCtrlZ) {
      if (ctrl_z_ends(f)) {
        stop_at_ctrl_z(f);
        break;
      }
      out[n++] = static_cast<char>(c);
      f->pos++;
      continue;
    }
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
  std::free(f);
  return ok ? 0 : -1;
}
