// Files written under a temporary name beside their target and renamed
// over it. The temporary name is unpredictable and created exclusively,
// so nothing another user planted is ever opened; a fixed short name
// keeps every target that fits within the length limits fitting its
// temporary file too.
#include "platform/replace.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"
#include "platform/files_internal.h"
#include "platform/signals.h"

namespace {

constexpr int kRandom = 12;

std::string directory_of(const std::string& name, const char* separators) {
  std::size_t p = name.find_last_of(separators);
  return p == std::string::npos ? std::string() : name.substr(0, p + 1);
}

bool random_leaf(const char* ext, std::string* leaf) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char r[kRandom];
  std::size_t got = 0;
  while (got < sizeof r) {
    ssize_t n = getrandom(r + got, sizeof r - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    got += static_cast<std::size_t>(n);
  }
  *leaf = "~";
  for (unsigned char c : r) *leaf += kChars[c % 36];
  *leaf += ext ? ext : "";
  return true;
}

mode_t umask_now() {
  mode_t m = umask(0);
  umask(m);
  return m;
}

// temp takes what a new file at target gets: the mode (and the owner and
// group the run may set) of the ordinary file standing there, else 0666
// less the umask.
int take_attributes(const std::string& tpath, const std::string& path) {
  int fd = ::open(tpath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return file_fail(errno);
  struct stat st, own;
  mode_t mode = 0666 & ~umask_now();
  int r = 0;
  if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && fstat(fd, &own) == 0) {
    if (own.st_uid != st.st_uid || own.st_gid != st.st_gid) {
      if (fchown(fd, st.st_uid, st.st_gid) != 0 && st.st_gid != own.st_gid &&
          fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
        // not ours to give: the new file keeps the run's owner and group
      }
    }
    mode = st.st_mode & 0777;  // its permissions; no set-id bits for new contents
  }
  if (fchmod(fd, mode) != 0) r = file_fail(errno);
  ::close(fd);
  return r;
}

}  // namespace

int file_replaceable(const char* target) {
  std::string path = dos_path(target);
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return 0;
  if (S_ISDIR(st.st_mode)) return file_fail(EISDIR);
  // The rename would need only the directory: the file's own permission
  // is asked here, as writing it in place would.
  if (S_ISREG(st.st_mode) && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return file_fail(errno);
  return 0;
}

int file_create_beside(const char* target, const char* ext, std::string* temp) {
  if (file_replaceable(target) != 0) return -1;
  std::string path = dos_path(target);
  std::string dir = directory_of(path, "/"), dosdir = directory_of(target, "/\\");
  for (int tries = 0; tries < 100; tries++) {
    std::string leaf;
    if (!random_leaf(ext, &leaf)) return file_fail(errno);
    std::string tpath = dir + leaf;
    int fd;
    do fd = ::open(tpath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return file_fail(errno);
    *temp = dosdir + leaf;
    temps_keep(temp->c_str());
    return fd;
  }
  return file_fail(EEXIST);
}

int file_rename_over(const char* temp, const char* target) {
  std::string tpath = dos_path(temp), path = dos_path(target);
  if (take_attributes(tpath, path) != 0) return -1;
  if (::rename(tpath.c_str(), path.c_str()) != 0) return file_fail(errno);
  temps_forget(temp);
  return 0;
}

int file_rename_new(const char* temp, const char* target) {
  std::string tpath = dos_path(temp), path = dos_path(target);
  struct stat st;
  bool there = lstat(path.c_str(), &st) == 0;
  if (there && S_ISREG(st.st_mode)) {
    file_discard(temp);
    return 0;
  }
  if (take_attributes(tpath, path) != 0) return -1;
  // Nothing there, or something that is no file (a symlink) and goes.
  int r = there ? -1 : ::renameat2(AT_FDCWD, tpath.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
  if (r != 0 && !there && errno == EEXIST) return file_rename_new(temp, target);
  if (r != 0 && (there || errno == EINVAL || errno == ENOSYS)) r = ::rename(tpath.c_str(), path.c_str());
  if (r != 0) return file_fail(errno);
  temps_forget(temp);
  return 0;
}

void file_discard(const char* temp) {
  ::unlink(dos_path(temp).c_str());
  temps_forget(temp);
}
