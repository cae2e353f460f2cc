#pragma once
// Runs an operation in a child of our own and kills it with SIGKILL at a
// chosen system call that changes a file. The child is traced, so the
// point is exact: the n-th change of the operation never happens. A write to a file met
// there may first be cut at a page boundary inside it, which is what a
// kill in the middle of a long write leaves (the system stops a write
// between pages).
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace killtest {

// A system call that changes a file: the n-th such call of the operation
// (other calls, such as those of the memory allocator, vary from run to
// run); a write that spans a page boundary can also be cut.
struct Change {
  long at;
  bool cuttable;
};

// The status of a run that could not be traced (tracing refused, or a
// system without PTRACE_GET_SYSCALL_INFO).
constexpr int kUntraceable = 98;

struct Outcome {
  bool killed = false;  // the child died by our SIGKILL
  int status = -1;      // exit status when it was not killed
  int signal = 0;       // the signal that ended it, when one did
  long calls = 0;       // system calls the operation made (until the kill)
  bool cut = false;     // a write was cut before the kill
  std::vector<Change> changes;  // of a run to the end
};

namespace detail {

// Position of a descriptor of the child, from /proc.
inline long long fd_pos(pid_t pid, long fd) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/fdinfo/" + std::to_string(fd));
  std::string key;
  long long pos = -1;
  while (in >> key)
    if (key == "pos:") {
      in >> pos;
      break;
    }
  return pos;
}

// A write of the child to an ordinary file: where it goes, and the page
// boundaries strictly inside it.
struct FileWrite {
  std::string path;
  long long pos = -1, first = 0, last = -1;
};

inline bool file_write(pid_t pid, const __ptrace_syscall_info& si, FileWrite* w) {
  long nr = static_cast<long>(si.entry.nr);
  if (nr != SYS_write && nr != SYS_pwrite64) return false;
  long fd = static_cast<long>(si.entry.args[0]);
  if (fd <= 2) return false;  // the standard streams, whatever they go to
  w->path = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
  struct stat st;
  if (stat(w->path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  w->pos = nr == SYS_pwrite64 ? static_cast<long long>(si.entry.args[3]) : fd_pos(pid, fd);
  if (w->pos < 0) return false;
  const long long page = 4096;
  w->first = (w->pos / page + 1) * page;
  w->last = ((w->pos + static_cast<long long>(si.entry.args[2]) - 1) / page) * page;
  return true;
}

// Whether a system call changes a file.
inline bool changes_file(pid_t pid, const __ptrace_syscall_info& si, bool* cuttable) {
  FileWrite w;
  *cuttable = false;
  if (file_write(pid, si, &w)) {
    *cuttable = w.first <= w.last;
    return true;
  }
  switch (static_cast<long>(si.entry.nr)) {
    case SYS_ftruncate:
    case SYS_unlink:
    case SYS_unlinkat:
    case SYS_rename:
    case SYS_renameat:
    case SYS_renameat2:
      return true;
    case SYS_openat:
      return (si.entry.args[2] & (O_CREAT | O_TRUNC)) != 0;
    default:
      return false;
  }
}

// Writes the first part of the child's write, up to a page boundary strictly
// inside it, as the system would before a kill. False when the write is not
// to an ordinary file or lies within one page.
inline bool cut_write(pid_t pid, const __ptrace_syscall_info& si, std::mt19937& rng) {
  FileWrite w;
  if (!file_write(pid, si, &w) || w.first > w.last) return false;
  const long long page = 4096, pos = w.pos, first = w.first, last = w.last;
  std::uint64_t buf = si.entry.args[1];
  const std::string& path = w.path;
  long long pages = (last - first) / page + 1;
  long long end = first + page * static_cast<long long>(rng() % static_cast<unsigned long long>(pages));
  std::vector<char> data(static_cast<std::size_t>(end - pos));
  iovec local{data.data(), data.size()}, remote{reinterpret_cast<void*>(buf), data.size()};
  if (process_vm_readv(pid, &local, 1, &remote, 1, 0) != static_cast<ssize_t>(data.size())) return false;
  int out = open(path.c_str(), O_WRONLY);
  if (out < 0) return false;
  bool ok = pwrite(out, data.data(), data.size(), pos) == static_cast<ssize_t>(data.size());
  close(out);
  return ok;
}

}  // namespace detail

namespace detail {

// Forks a child that runs prepare() and then op(), only op() traced:
// at_start(pid) once the child is stopped before op, and step(pid, call,
// outcome) at the entry of each of op's system calls, while the child
// waits (step may change files, or kill the child). The outcome tells how
// the child ended.
using Step = std::function<void(pid_t, const __ptrace_syscall_info&, Outcome&)>;
inline Outcome trace(const std::function<void()>& prepare, const std::function<void()>& op,
                     const std::function<void(pid_t)>& at_start, const Step& step) {
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    prepare();
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(kUntraceable);
    raise(SIGSTOP);
    op();
    _exit(0);
  }
  Outcome o;
  int st = 0;
  if (waitpid(pid, &st, 0) != pid || !WIFSTOPPED(st)) {
    o.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return o;
  }
  // An exec of op stops with an event of its own, not a SIGTRAP to deliver.
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACEEXEC);
  if (at_start) at_start(pid);
  int deliver = 0;
  for (;;) {
    ptrace(PTRACE_SYSCALL, pid, nullptr, deliver);
    deliver = 0;
    if (waitpid(pid, &st, 0) != pid) std::abort();
    if (WIFEXITED(st)) {
      o.status = WEXITSTATUS(st);
      return o;
    }
    if (WIFSIGNALED(st)) {
      o.killed = WTERMSIG(st) == SIGKILL;
      o.signal = WTERMSIG(st);
      return o;
    }
    if (WSTOPSIG(st) != (SIGTRAP | 0x80)) {
      if (WSTOPSIG(st) != SIGSTOP && (st >> 16) == 0) deliver = WSTOPSIG(st);
      continue;
    }
    __ptrace_syscall_info si{};
    if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof si, &si) <= 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &st, 0);
      o.status = kUntraceable;
      return o;
    }
    if (si.op != PTRACE_SYSCALL_INFO_ENTRY) continue;
    o.calls++;
    step(pid, si, o);
  }
}

}  // namespace detail

// Runs prepare() and then op() in a child; only op() is traced. With at
// below 0 the child runs to its end (op returning means status 0) and the
// changes are listed; with at = n it is killed at the entry of op's n-th
// change (from 0), after cutting that call's write when cut is set.
inline Outcome run_killed(const std::function<void()>& prepare, const std::function<void()>& op, long at,
                          bool cut = false, unsigned seed = 1) {
  std::mt19937 rng(seed);
  long nchanges = 0;
  return detail::trace(prepare, op, nullptr, [&](pid_t pid, const __ptrace_syscall_info& si, Outcome& o) {
    bool cuttable = false;
    if (!detail::changes_file(pid, si, &cuttable)) return;
    if (at < 0) {
      o.changes.push_back({static_cast<long>(o.changes.size()), cuttable});
    } else if (nchanges++ == at) {
      if (cut) o.cut = detail::cut_write(pid, si, rng);
      kill(pid, SIGKILL);  // the trace sees it end so
    }
  });
}

// A system call of the child at its entry, as a watcher sees it.
struct Entry {
  pid_t pid;
  long nr;
  std::uint64_t args[6];
  // A string argument (a path), read from the child's memory.
  std::string text(int i) const {
    std::string s;
    char buf[256];
    for (std::uint64_t at = args[i]; s.size() < 4096; at += sizeof buf) {
      iovec local{buf, sizeof buf}, remote{reinterpret_cast<void*>(at), sizeof buf};
      ssize_t n = process_vm_readv(pid, &local, 1, &remote, 1, 0);
      if (n <= 0) break;
      std::size_t len = strnlen(buf, static_cast<std::size_t>(n));
      s.append(buf, len);
      if (len < static_cast<std::size_t>(n)) break;
    }
    return s;
  }
  // What a descriptor argument names.
  std::string file(int i) const {
    char buf[4096];
    std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(static_cast<long>(args[i]));
    ssize_t n = readlink(link.c_str(), buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
  }
};

// Runs prepare() and then op() in a traced child, as run_killed does:
// at_start(pid) once the child is stopped before op, and watch(entry) at
// the entry of each of op's system calls, while the child waits. Either
// may change files or send the child a signal. The outcome tells how the
// child ended.
inline Outcome run_watched(const std::function<void()>& prepare, const std::function<void()>& op,
                           const std::function<void(pid_t)>& at_start,
                           const std::function<void(const Entry&)>& watch) {
  return detail::trace(prepare, op, at_start, [&](pid_t pid, const __ptrace_syscall_info& si, Outcome&) {
    Entry e{pid, static_cast<long>(si.entry.nr), {}};
    for (int i = 0; i < 6; i++) e.args[i] = si.entry.args[i];
    if (watch) watch(e);
  });
}

// Where to kill: before each change of a file (the state only differs
// there), and once more inside each write that spans pages; at most count
// of them, spread at random when there are more.
struct Point {
  long at;
  bool cut;
};
inline std::vector<Point> points(const std::vector<Change>& changes, std::size_t count, unsigned seed) {
  std::vector<Point> all;
  for (const Change& c : changes) {
    all.push_back({c.at, false});
    if (c.cuttable) all.push_back({c.at, true});
  }
  if (all.size() <= count) return all;
  std::mt19937 rng(seed);
  std::vector<Point> out;
  for (std::size_t i = 0; i < count; i++) {
    std::size_t lo = all.size() * i / count, hi = all.size() * (i + 1) / count;
    out.push_back(all[lo + rng() % (hi - lo)]);
  }
  return out;
}

}  // namespace killtest
