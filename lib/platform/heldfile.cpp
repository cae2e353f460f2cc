#include "platform/heldfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/charset.h"
#include "platform/files.h"
#include "platform/files_internal.h"

namespace {

// The system's name for a CP866 name taken exactly as given.
std::string exact(const char* name) {
  std::string s = name ? name : "";
  for (char& c : s)
    if (c == '\\') c = '/';
  return cp866_to_utf8(s);
}

int open_exact(const char* name, int flags, mode_t mode) {
  std::string path = exact(name);
  int fd;
  do fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
  while (fd < 0 && errno == EINTR);
  return fd < 0 ? file_fail(errno) : fd;
}

}  // namespace

std::string file_found_name(const char* name) { return utf8_to_cp866(dos_path(name)); }

int file_create_new(const char* name, int like) {
  struct stat st;
  if (fstat(like, &st) != 0) return file_fail(errno);
  return open_exact(name, O_RDWR | O_CREAT | O_EXCL, st.st_mode & 0666);
}

int file_open_held(const char* name, bool write) {
  return open_exact(name, (write ? O_RDWR : O_RDONLY) | O_NONBLOCK, 0);
}

int file_lock(int fd, bool wait) {
  int r;
  do r = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
  while (r < 0 && errno == EINTR);
  if (r < 0 && (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL)) return 0;
  return r < 0 ? file_fail(errno) : 0;
}

int file_unlock(int fd) { return ::flock(fd, LOCK_UN) < 0 ? file_fail(errno) : 0; }

int file_held_info(int fd, const char* name, HeldInfo* info) {
  struct stat st, at;
  if (fstat(fd, &st) != 0) return file_fail(errno);
  info->regular = S_ISREG(st.st_mode);
  info->ours = st.st_uid == geteuid() || st.st_uid == 0;
  info->size = st.st_size;
  info->named = st.st_nlink > 0 && lstat(exact(name).c_str(), &at) == 0 && at.st_dev == st.st_dev &&
                at.st_ino == st.st_ino;
  return 0;
}

int file_links(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return file_fail(errno);
  return static_cast<int>(st.st_nlink);
}

int file_delete_held(const char* name) {
  if (::unlink(exact(name).c_str()) != 0) return file_fail(errno);
  return 0;
}
