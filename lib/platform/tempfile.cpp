/*
 * Makes scratch files in one directory, chosen anew from the environment on each call; system
 * calls get its name as the environment gives it, callers get names in CP866.
 */
#include "platform/tempfile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/codeset.h"
#include "platform/files_internal.h"

namespace {

std::string temp_dir() {
  const char* d = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  return d && *d ? d : "/tmp";
}

}  // namespace

std::string file_temp_dir() { return outside_to_cp866(temp_dir()) + "/"; }

int file_temp_named(const char* prefix, const char* ext, std::string* name) {
  std::string suffix = ext ? ext : "";
  std::string tmpl = temp_dir() + "/" + (prefix ? prefix : "") + "XXXXXX" + suffix;
  // The suffix length tells mkostemps where the X's end, 4 for ".tmp"; it writes the chosen name
  // into tmpl.
  int fd = ::mkostemps(tmpl.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
  if (fd < 0) return file_fail(errno);
  *name = outside_to_cp866(tmpl);
  return fd;
}

int file_temp() {
  std::string dir = temp_dir();
#ifdef O_TMPFILE
  int fd;
  do fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  while (fd < 0 && errno == EINTR);
  // Any other failure also goes on to the named file, whose error is then the one reported.
  if (fd >= 0) return fd;
  // Some file systems have no unnamed files; fall back to a named one.
#endif
  std::string tmpl = dir + "/flatsort.XXXXXX";
  int tfd = ::mkostemp(tmpl.data(), O_CLOEXEC);
  if (tfd < 0) return file_fail(errno);
  if (::unlink(tmpl.c_str()) != 0) {
    // Saved first, since close may change errno.
    int err = errno;
    ::close(tfd);
    return file_fail(err);
  }
  return tfd;
}
