#include "common/names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "common/session.h"
#include "platform/files.h"
#include "platform/replace.h"
#include "support/dstr.h"
#include "support/errors.h"
#include "table/dbf.h"

namespace {

std::size_t last_component(const std::string& name) {
  std::size_t p = name.find_last_of("/\\");
  return p == std::string::npos ? 0 : p + 1;
}

// The directory of a Linux path ("." for a bare name).
std::string dir_of(const std::string& path) {
  std::size_t p = path.find_last_of('/');
  return p == std::string::npos ? "." : p == 0 ? "/" : path.substr(0, p);
}

// The same, resolved; empty when it does not exist.
std::string real_dir(const std::string& path) {
  char buf[PATH_MAX];
  return realpath(dir_of(path).c_str(), buf) ? std::string(buf) : std::string();
}

}  // namespace

std::string derived_name(const std::string& arg, const char* ext) {
  Dstr base = nullptr;
  dbf_basename(arg.c_str(), &base);
  std::string name = std::string(base ? base : "") + ext;
  STRFREE(&base);
  return name;
}

bool same_file(const std::string& a, const std::string& b) {
  std::string pa = dos_path(a.c_str()), pb = dos_path(b.c_str());
  struct stat sa, sb;
  bool ea = stat(pa.c_str(), &sa) == 0, eb = stat(pb.c_str(), &sb) == 0;
  // Device and inode decide, so links and different spellings of one file count as the same.
  if (ea && eb) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  if (ea || eb) return false;
  // Neither file exists here. Two directories that cannot be resolved both come back empty, which
  // must not pass as a match.
  std::string da = real_dir(pa), db = real_dir(pb);
  return !da.empty() && da == db &&
         STRICMPB(a.c_str() + last_component(a), b.c_str() + last_component(b)) == 0;
}

void check_can_create(const std::string& target) {
  std::string dir = dir_of(dos_path(target.c_str()));
  if (faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0) return;
  int err = errno;
  std::string msg = std::string(program_name()) + " - Ошибка создания файла " + target;
  Err_stop(msg.c_str(), err);
}

namespace {

[[noreturn]] void rename_failed(const std::string& to) {
  std::string msg = std::string(program_name()) + " - Ошибка переименования в " + to;
  Err_stop(msg.c_str(), file_error());
}

}  // namespace

void rename_over(const std::string& from, const std::string& to) {
  if (file_rename_over(from.c_str(), to.c_str()) != 0) rename_failed(to);
}

void rename_new(const std::string& from, const std::string& to) {
  if (file_rename_new(from.c_str(), to.c_str()) != 0) rename_failed(to);
}

std::string new_table(const std::string& name, const char* description) {
  Dstr temp = nullptr;
  Dbf_creat_beside(name.c_str(), description, &temp);
  std::string t = temp;
  STRFREE(&temp);
  return t;
}
