#pragma once
// Runs code that ends the process in a child of our own, with standard
// output going to a pipe: the test sees both the text and the status.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

struct CapturedExit {
  int status;  // exit status, or -1 when the child did not exit normally
  std::string out;
};

// 200: the code returned instead of ending the process.
template <class F>
CapturedExit capture_exit(F&& f) {
  std::fflush(stdout);
  std::fflush(stderr);
  int fd[2];
  if (pipe(fd) != 0) std::abort();
  pid_t pid = fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    close(fd[0]);
    dup2(fd[1], 1);
    close(fd[1]);
    f();
    std::fflush(stdout);
    _exit(200);
  }
  close(fd[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd[0], buf, sizeof buf)) > 0) out.append(buf, n);
  close(fd[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}
