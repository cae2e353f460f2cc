// The terminal's signals: a resize repaints, a stop sent from outside
// gives the shell its terminal back and the continue takes it again, and a
// fatal signal (a crash too) restores the terminal before the old
// disposition (a core dump, a sanitizer's report, the run's own clean-up)
// takes over. Handlers only write, tcsetattr and sigaction.
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/terminal.h"
#include "platform/terminal_int.h"

namespace {

constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int kSignalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];
struct sigaction old_fatal[kSignalCount];
bool caught[kSignalCount];
struct sigaction old_winch, old_stop, old_cont;
bool stop_caught = false, cont_caught = false;

void on_fatal_signal(int sig) {
  term_stop();  // puts the old handlers back
  raise(sig);   // delivered, to the old disposition, when this returns
}

void on_winch(int) {
  int e = errno;
  term.resized = 1;
  wake();
  errno = e;
}

// Ctrl+Z is a key, but a stop sent from outside is obeyed.
void on_stop(int) {
  int e = errno;
  leave();
  raise(SIGSTOP);
  errno = e;
}

// Going on after any stop, also one that could not be caught: the shell
// has had the terminal and may have put it in line mode, and its screen
// is there, so raw mode again and everything painted again.
void on_cont(int) {
  int e = errno;
  if (term.active) {
    tcsetattr(STDIN_FILENO, TCSADRAIN, &term.raw_tio);
    write_all(kEnter, sizeof kEnter - 1);
    term.resized = 1;
    wake();
  }
  errno = e;
}

// Installs handler on sig unless the signal was ignored when we came.
bool catch_signal(int sig, void (*handler)(int), struct sigaction* old) {
  struct sigaction now;
  if (sigaction(sig, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) return false;
  struct sigaction sa{};
  sa.sa_handler = handler;
  sa.sa_flags = SA_RESTART;  // poll still ends with EINTR, whatever the flag
  sigemptyset(&sa.sa_mask);
  return sigaction(sig, &sa, old) == 0;
}

}  // namespace

void install_signals() {
  for (int i = 0; i < kSignalCount; i++) caught[i] = catch_signal(kFatalSignals[i], on_fatal_signal, &old_fatal[i]);
  stop_caught = catch_signal(SIGTSTP, on_stop, &old_stop);
  cont_caught = catch_signal(SIGCONT, on_cont, &old_cont);
  sigaction(SIGWINCH, nullptr, &old_winch);
  struct sigaction sa{};
  sa.sa_handler = on_winch;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGWINCH, &sa, nullptr);
}

void restore_signals() {
  for (int i = 0; i < kSignalCount; i++)
    if (caught[i]) sigaction(kFatalSignals[i], &old_fatal[i], nullptr);
  if (stop_caught) sigaction(SIGTSTP, &old_stop, nullptr);
  if (cont_caught) sigaction(SIGCONT, &old_cont, nullptr);
  sigaction(SIGWINCH, &old_winch, nullptr);
}
