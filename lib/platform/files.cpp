// Files with DOS semantics on a Linux file system: "\" separators, names
// without regard to case, CP866 names stored as UTF-8.
#include "platform/files.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/charset.h"
#include "platform/codeset.h"
#include "platform/files_internal.h"

namespace {

int last_error = 0;

int fail(int err) { return file_fail(err); }

unsigned char upper866(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  if (c >= 0xA0 && c <= 0xAF) return c - 0xA0 + 0x80;  // а-п
  if (c >= 0xE0 && c <= 0xEF) return c - 0xE0 + 0x90;  // р-я
  return c;
}

// A directory entry's name in CP866, false if it holds a character that no
// CP866 name could spell. Bytes that are not UTF-8 stay as they are.
bool entry_name_866(const char* utf8, std::string& out) {
  std::string_view s(utf8);
  out.clear();
  for (std::size_t i = 0; i < s.size();) {
    char32_t u;
    std::size_t n = utf8_decode(s, i, &u);
    if (n == 0) {
      out += s[i++];
      continue;
    }
    int c = unicode_to_cp866(u);
    if (c < 0) return false;
    out += static_cast<char>(c);
    i += n;
  }
  return true;
}

bool same_upper(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); i++)
    if (upper866(a[i]) != upper866(b[i])) return false;
  return true;
}

// DOS wildcards over upper-case forms: "*" any run, "?" one character.
bool wild_match(std::string_view p, std::string_view n) {
  std::size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || upper866(p[pi]) == upper866(n[ni]))) {
      pi++, ni++;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ni;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') pi++;
  return pi == p.size();
}

// As in DOS, "NAME.*" also finds "NAME" with no extension.
bool dos_match(std::string_view p, std::string_view n) {
  if (wild_match(p, n)) return true;
  return p.size() >= 2 && p.substr(p.size() - 2) == ".*" && n.find('.') == std::string_view::npos &&
         wild_match(p.substr(0, p.size() - 2), n);
}

// Calls f(name on disk, cp866 name) for each entry of dir except "." and
// "..". The entries' names are read as UTF-8, or with outside in the
// character set of the locale (the names of outside_names).
template <class F>
void each_entry(const std::string& dir, bool outside, F f) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return;
  std::string name866;
  while (dirent* e = readdir(d)) {
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    if (outside) name866 = outside_to_cp866(e->d_name);
    else if (!entry_name_866(e->d_name, name866)) continue;
    if (!f(e->d_name, name866)) break;
  }
  closedir(d);
}

// The entry of dir whose name is comp without regard to case; of several,
// the first in byte order, so the choice does not depend on the directory's
// order. Empty if none.
std::string find_entry(const std::string& dir, std::string_view comp, bool outside) {
  std::string best;
  each_entry(dir, outside, [&](const char* disk, const std::string& n866) {
    if (same_upper(n866, comp) && (best.empty() || best > disk)) best = disk;
    return true;
  });
  return best;
}

std::string slashes(const char* name) {
  std::string s = name ? name : "";
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

std::vector<std::string> components(const std::string& s) {
  std::vector<std::string> v;
  std::size_t i = 0;
  for (;;) {
    std::size_t j = s.find('/', i);
    v.push_back(s.substr(i, j == std::string::npos ? std::string::npos : j - i));
    if (j == std::string::npos) return v;
    i = j + 1;
  }
}

// Names given from outside in the locale's character set whose bytes a
// CP866 name would not give back: their components in CP866 and as given.
struct OutsideName {
  std::vector<std::string> c866, raw;
};
std::vector<OutsideName> outside_names;

std::string stem(const std::string& comp) { return comp.substr(0, comp.find('.')); }

// One component of a name on its way to the disk: the bytes, and whether
// they are bytes of an outside name (their case is then looked up in the
// locale's character set).
struct Part {
  std::string disk;
  bool outside;
};

// The parts of a name (slashes() applied). The directories of an outside
// name are its bytes as given, and so is its last component up to its
// first ".", whatever extension follows (derived names, ".ntx" for
// ".dbf"); temporary names beside it share its directories.
std::vector<Part> parts_of(const std::string& s) {
  std::vector<std::string> comps = components(s);
  const OutsideName* best = nullptr;
  std::size_t best_n = 0;
  for (const OutsideName& o : outside_names) {
    std::size_t n = 0, last = o.c866.size() - 1;
    while (n < comps.size() && n < last && comps[n] == o.c866[n]) n++;
    if (n == last && n == comps.size() - 1 && stem(comps[n]) == stem(o.c866[n]) && !stem(comps[n]).empty()) n++;
    if (n > best_n) best = &o, best_n = n;
  }
  std::vector<Part> parts;
  for (std::size_t m = 0; m < comps.size(); m++) {
    if (m >= best_n) {
      parts.push_back({cp866_to_utf8(comps[m]), false});
    } else if (m + 1 < best->c866.size()) {
      parts.push_back({best->raw[m], true});
    } else {
      std::string s866 = stem(best->c866[m]);
      parts.push_back({stem(best->raw[m]) + cp866_to_utf8(comps[m].substr(s866.size())), true});
    }
  }
  return parts;
}

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

int open_retry(const char* name, int flags) {
  std::string path = dos_path(name);
  int fd;
  do fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail(errno);
  // DOS opens no directories.
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return fail(EISDIR);
  }
  return fd;
}

}  // namespace

std::string dos_path(const char* name) {
  std::string s = slashes(name);
  std::vector<std::string> comps = components(s);
  std::vector<Part> parts = parts_of(s);
  std::string whole;
  for (std::size_t m = 0; m < parts.size(); m++) whole += (m ? "/" : "") + parts[m].disk;
  if (whole.empty() || exists(whole)) return whole;

  std::string out;
  bool resolving = true;  // false once a directory is missing in every case
  for (std::size_t m = 0; m < parts.size(); m++) {
    const std::string& comp = comps[m];
    std::string part = parts[m].disk;
    if (resolving && !comp.empty() && comp != "." && comp != ".." && !exists(out + part)) {
      std::string found = find_entry(out, comp, parts[m].outside);
      if (found.empty())
        resolving = false;
      else
        part = found;
    }
    out += part;
    if (m + 1 < parts.size()) out += '/';
  }
  return out;
}

std::string file_name_outside(const char* arg) {
  std::string cp866 = outside_to_cp866(arg);
  std::string raw = slashes(arg), s = slashes(cp866.c_str());
  OutsideName o{components(s), components(raw)};
  // Only names that CP866 would not give back are kept; the components
  // of both forms must agree, as they do in the sets of any locale.
  bool agree = o.c866.size() == o.raw.size();
  for (std::size_t m = 0; agree && m < o.c866.size(); m++)
    agree = (o.c866[m].find('.') == std::string::npos) == (o.raw[m].find('.') == std::string::npos);
  if (agree && cp866_to_utf8(s) != raw) outside_names.push_back(o);
  return cp866;
}

int file_error() { return last_error; }

int file_fail(int err) {
  last_error = err;
  return -1;
}

// A file opened to be changed in place is never reached through a
// symlink: another user may have planted it.
int file_open(const char* name, bool write) { return open_retry(name, write ? O_RDWR | O_NOFOLLOW : O_RDONLY); }

int file_create(const char* name) { return open_retry(name, O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW); }

int file_open_rw_or_ro(const char* name, bool* readonly) {
  int fd = open_retry(name, O_RDWR | O_NOFOLLOW);
  bool ro = false;
  if (fd < 0 && (last_error == EACCES || last_error == EROFS || last_error == EPERM || last_error == ELOOP)) {
    fd = open_retry(name, O_RDONLY);
    ro = true;
  }
  if (readonly) *readonly = fd >= 0 && ro;
  return fd;
}

namespace {

// Reads until n bytes or the end of the file; op(p, len, done) is one
// system call for len bytes at p, done bytes into the transfer.
template <class Op>
long read_all(Op op, void* buf, std::size_t n) {
  char* p = static_cast<char*>(buf);
  std::size_t got = 0;
  while (got < n) {
    ssize_t r = op(p + got, n - got, got);
    if (r < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  return static_cast<long>(got);
}

// Writes all n bytes; a write that takes nothing is a full disk.
template <class Op>
long write_all(Op op, const void* buf, std::size_t n) {
  const char* p = static_cast<const char*>(buf);
  std::size_t done = 0;
  while (done < n) {
    ssize_t w = op(p + done, n - done, done);
    if (w < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    if (w == 0) return fail(ENOSPC);
    done += static_cast<std::size_t>(w);
  }
  return static_cast<long>(n);
}

}  // namespace

long file_read(int fd, void* buf, std::size_t n) {
  return read_all([fd](char* p, std::size_t len, std::size_t) { return ::read(fd, p, len); }, buf, n);
}

long file_write(int fd, const void* buf, std::size_t n) {
  return write_all([fd](const char* p, std::size_t len, std::size_t) { return ::write(fd, p, len); }, buf, n);
}

long file_read_at(int fd, std::int64_t pos, void* buf, std::size_t n) {
  return read_all(
      [fd, pos](char* p, std::size_t len, std::size_t done) { return ::pread(fd, p, len, static_cast<off_t>(pos + done)); },
      buf, n);
}

long file_write_at(int fd, std::int64_t pos, const void* buf, std::size_t n) {
  return write_all([fd, pos](const char* p, std::size_t len,
                             std::size_t done) { return ::pwrite(fd, p, len, static_cast<off_t>(pos + done)); },
                   buf, n);
}

std::int64_t file_seek(int fd, std::int64_t offset, int whence) {
  off_t r = ::lseek(fd, static_cast<off_t>(offset), whence);
  if (r < 0) return fail(errno);
  return r;
}

std::int64_t file_tell(int fd) { return file_seek(fd, 0, SEEK_CUR); }

std::int64_t file_size(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return fail(errno);
  return st.st_size;
}

int file_id(int fd, FileId* id) {
  struct stat st;
  if (fstat(fd, &st) != 0) return fail(errno);
  id->dev = st.st_dev;
  id->ino = st.st_ino;
  return 0;
}

int file_truncate(int fd, std::int64_t size) {
  int r;
  do r = ::ftruncate(fd, static_cast<off_t>(size));
  while (r < 0 && errno == EINTR);
  return r < 0 ? fail(errno) : 0;
}

int file_dup(int fd) {
  int r = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  return r < 0 ? fail(errno) : r;
}

int file_sync(int fd) {
  int r;
  do r = ::fsync(fd);
  while (r < 0 && errno == EINTR);
  return r < 0 ? fail(errno) : 0;
}

// Linux records the length and contents with every write, so there is
// nothing to do; durability is file_sync's business.
int file_commit(int fd) { return fd < 0 ? fail(EBADF) : 0; }

// close is not retried: on Linux the descriptor is gone even when close
// reports EINTR, and a retry could close a descriptor opened meanwhile.
int file_close(int fd) {
  if (::close(fd) == 0 || errno == EINTR) return 0;
  return fail(errno);
}

int file_delete(const char* name) {
  std::string path = dos_path(name);
  if (::unlink(path.c_str()) != 0) return fail(errno);
  return 0;
}

bool file_same(int fd, const char* name) {
  struct stat a, b;
  if (fstat(fd, &a) != 0) return fail(errno), false;
  if (stat(dos_path(name).c_str(), &b) != 0) return fail(errno), false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool file_exists(const char* name) {
  std::string s = slashes(name);
  std::size_t slash = s.rfind('/');
  std::string base = slash == std::string::npos ? s : s.substr(slash + 1);
  struct stat st;
  if (base.find_first_of("*?") == std::string::npos) {
    if (s.empty()) return fail(ENOENT), false;
    if (stat(dos_path(name).c_str(), &st) != 0) return fail(errno), false;
    if (S_ISREG(st.st_mode)) return true;
    return fail(ENOENT), false;  // a directory or device is no file here
  }
  std::string dir = slash == std::string::npos ? "" : dos_path(s.substr(0, slash + 1).c_str());
  bool found = false;
  bool outside = parts_of(s).back().outside;
  each_entry(dir, outside, [&](const char* disk, const std::string& n866) {
    if (dos_match(base, n866) && stat((dir + disk).c_str(), &st) == 0 && S_ISREG(st.st_mode))
      found = true;
    return !found;
  });
  if (!found) last_error = ENOENT;
  return found;
}
