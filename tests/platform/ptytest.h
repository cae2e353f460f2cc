#pragma once
// The terminal back end on a pseudo-terminal: a child process runs it and
// reports on a pipe; the parent reads what the child writes to the terminal
// and types keys into it.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace ptytest {

inline long now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000;
}

// For the child: one line on the results pipe.
inline void report(int fd, const std::string& s) {
  std::string line = s + "\n";
  if (write(fd, line.data(), line.size()) < 0) _exit(9);
}

struct Run {
  pid_t pid = -1;
  int master = -1;
  int results = -1;
  std::string screen;              // everything the child wrote to the terminal
  std::vector<std::string> lines;  // what it reported
  std::string partial;

  // Starts child(results fd) on an 80x25 pseudo-terminal.
  bool start(void (*child)(int)) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) return false;
    if (pid == 0) {
      close(fds[0]);
      child(fds[1]);
      _exit(0);
    }
    close(fds[1]);
    results = fds[0];
    return true;
  }

  void type(const std::string& s) {
    if (write(master, s.data(), s.size()) != static_cast<ssize_t>(s.size())) screen += "<type failed>";
  }

  // Takes in output and reports for up to ms; on_line sees each new report.
  // False once the child has closed its pipe.
  bool pump(int ms, const std::function<void(const std::string&)>& on_line) {
    pollfd pf[2] = {{master, POLLIN, 0}, {results, POLLIN, 0}};
    if (poll(pf, 2, ms) <= 0) return true;
    char buf[4096];
    if (pf[0].revents & (POLLIN | POLLHUP)) {
      ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) screen.append(buf, n);
    }
    if (pf[1].revents & (POLLIN | POLLHUP)) {
      ssize_t n = read(results, buf, sizeof buf);
      if (n <= 0) return false;
      partial.append(buf, n);
      for (std::size_t nl; (nl = partial.find('\n')) != std::string::npos; partial.erase(0, nl + 1)) {
        lines.push_back(partial.substr(0, nl));
        on_line(lines.back());
      }
    }
    return true;
  }

  // Takes the rest of the output, ends the child (killed first if it is
  // not done) and gives its wait status.
  int finish(bool kill_first = false) {
    for (;;) {
      pollfd pf{master, POLLIN, 0};
      char buf[4096];
      if (poll(&pf, 1, 200) <= 0) break;
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      screen.append(buf, n);
    }
    if (kill_first) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    close(results);
    return status;
  }
};

}  // namespace ptytest
