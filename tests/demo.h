#pragma once
// What the small demo programs driven under tmux share: a log file the
// test reads (named by the first argument) and the terminal back end.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/console.h"
#include "support/edition.h"

namespace demo {

inline int log_fd = -1;
inline const char* program = "demo";

inline void log_line(const std::string& line) {
  std::string s = line + "\n";
  if (log_fd >= 0 && write(log_fd, s.data(), s.size()) < 0) std::perror(program);
}

// Opens the log and starts the terminal, in the edition of flatout;
// false (with a message) when standard input and output are not a terminal.
inline bool start(const char* name, int argc, char** argv) {
  set_edition(Edition::flatout);
  program = name;
  std::string logname = argc > 1 ? argv[1] : std::string(name) + ".log";
  log_fd = open(logname.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
  if (log_fd < 0) std::perror(logname.c_str());
  if (!console_terminal()) {
    std::fprintf(stderr, "%s: standard input and output must be a terminal\n", name);
    return false;
  }
  return true;
}

}  // namespace demo
