#pragma once
// Helpers shared by the test folders.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <csignal>

namespace testutil {

// A fresh directory under $TMPDIR (or /tmp), removed with the object.
// The process works inside it while the object lives.
struct TempDir {
  std::filesystem::path path;
  std::filesystem::path old;
  TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/flattest.XXXXXX";
    if (!mkdtemp(tmpl.data())) std::abort();
    path = tmpl;
    old = std::filesystem::current_path();
    std::filesystem::current_path(path);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::current_path(old, ec);
    std::filesystem::remove_all(path, ec);
  }
  std::string file(const std::string& name) const { return (path / name).string(); }
};

// A whole file as bytes, and bytes as a whole file.
// Everything left to read on a descriptor, up to its end; it is closed.
inline std::string read_all(int fd) {
  std::string data;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) data.append(buf, std::size_t(n));
  close(fd);
  return data;
}

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void spit(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Another program's change of a table in place: bytes at offset in a
// record (the deletion flag is offset 0), the header (stamp, count) and
// the file's length as they were.
inline void edit_in_place(const std::string& table, int record, int offset, const std::string& bytes) {
  std::string t = slurp(table);
  int hdr = static_cast<unsigned char>(t[8]) | static_cast<unsigned char>(t[9]) << 8;
  int len = static_cast<unsigned char>(t[10]) | static_cast<unsigned char>(t[11]) << 8;
  t.replace(static_cast<std::size_t>(hdr + (record - 1) * len + offset), bytes.size(), bytes);
  spit(table, t);
}

// In a child process: files may grow to limit bytes; beyond, a write
// fails as on a full disk.
inline void limit_file_size(rlim_t limit) {
  std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit rl {limit, limit};
  if (setrlimit(RLIMIT_FSIZE, &rl) != 0) _exit(97);
}

// A tmpfs of the given size mounted on dir (made if missing) while the
// object lives; mounting needs root. why tells what stopped it.
struct Tmpfs {
  std::filesystem::path at;
  bool mounted = false;
  std::string why;
  Tmpfs(const std::string& dir, std::size_t bytes) : at(std::filesystem::absolute(dir)) {
    std::filesystem::create_directory(at);
    std::string opt = "size=" + std::to_string(bytes);
    if (mount("none", at.c_str(), "tmpfs", 0, opt.c_str()) == 0) mounted = true;
    else why = std::strerror(errno);
  }
  ~Tmpfs() {
    if (mounted) umount2(at.c_str(), MNT_DETACH);
  }
  Tmpfs(const Tmpfs&) = delete;
  Tmpfs& operator=(const Tmpfs&) = delete;
};

// Takes every free byte of the file system of dir, in the file "filler".
inline void fill_disk(const std::string& dir) {
  int fd = open((dir + "/filler").c_str(), O_CREAT | O_WRONLY | O_APPEND, 0644);
  static const char zeros[4096] = {};
  while (write(fd, zeros, sizeof zeros) > 0) {
  }
  while (write(fd, zeros, 1) > 0) {
  }
  close(fd);
}

inline std::string fixture(const std::string& name) { return std::string(FLAT_TEST_FIXTURES) + "/" + name; }
inline std::string tool(const std::string& name) { return std::string(FLAT_TEST_TOOLS) + "/" + name; }

// Runs a shell command; returns its standard output, sets *status.
inline std::string run(const std::string& cmd, int* status = nullptr) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int st = pclose(p);
  if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

// Debian's python3 (the oracles python3-dbf and python3-dbfread live there).
inline const char* python() { return "/usr/bin/python3"; }

}  // namespace testutil
