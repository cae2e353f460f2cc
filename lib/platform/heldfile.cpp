/*
 * Makes, opens, locks and checks a companion file by its exact system path. The path comes from
 * file_beside; file_create_new or file_open_held turns it into a descriptor through open_exact,
 * and the lock and information calls work on that descriptor. Failures pass through file_fail,
 * which keeps the error number.
 */
#include "platform/heldfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/files_internal.h"

namespace {

int open_exact(const std::string& path, int flags, mode_t mode) {
  int fd;
  // O_CLOEXEC keeps the descriptor, and the lock tied to it, out of programs started by exec.
  do fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
  while (fd < 0 && errno == EINTR);
  return fd < 0 ? file_fail(errno) : fd;
}

// c must be a lower-case letter: like 'D' turns 'j' into 'J'.
char in_case(char like, char c) { return like >= 'A' && like <= 'Z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string file_beside(const char* name, const char* ext) {
  std::string path = dos_path(name);
  std::size_t n = path.size();
  std::size_t slash = path.rfind('/');
  // The dot must follow the last slash: in "a.b/c" it belongs to the directory, so the result is
  // "a.b/c.jnl".
  bool has_ext = n >= 4 && path[n - 4] == '.' && (slash == std::string::npos || slash < n - 4);
  if (!has_ext) return path + "." + ext;
  for (std::size_t i = 0; i < 3 && ext[i]; i++) path[n - 3 + i] = in_case(path[n - 3 + i], ext[i]);
  return path;
}

std::string file_last_part(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int file_create_new(const std::string& path, int like) {
  struct stat st;
  if (fstat(like, &st) != 0) return file_fail(errno);
  // The mask drops execute and set-id bits: 0755 becomes 0644.
  return open_exact(path, O_RDWR | O_CREAT | O_EXCL, st.st_mode & 0666);
}

int file_open_held(const std::string& path, bool write) {
  // Without O_NONBLOCK, opening a FIFO for reading would wait for a writer.
  return open_exact(path, (write ? O_RDWR : O_RDONLY) | O_NONBLOCK, 0);
}

int file_lock(int fd, bool wait) {
  int r;
  do r = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
  while (r < 0 && errno == EINTR);
  if (r < 0 && (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL)) return 0;
  return r < 0 ? file_fail(errno) : 0;
}

int file_unlock(int fd) { return ::flock(fd, LOCK_UN) < 0 ? file_fail(errno) : 0; }

int file_held_info(int fd, const std::string& path, HeldInfo* info) {
  struct stat st, at;
  if (fstat(fd, &st) != 0) return file_fail(errno);
  info->regular = S_ISREG(st.st_mode);
  info->ours = st.st_uid == geteuid() || st.st_uid == 0;
  info->size = st.st_size;
  // lstat looks at a link itself, so a link put at path does not match even when it leads to this
  // file.
  info->named = st.st_nlink > 0 && lstat(path.c_str(), &at) == 0 && at.st_dev == st.st_dev &&
                at.st_ino == st.st_ino;
  return 0;
}

int file_links(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return file_fail(errno);
  return static_cast<int>(st.st_nlink);
}

int file_delete_held(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return file_fail(errno);
  return 0;
}
