// The signals that end a run, and the run's temporary files.
//
// The list of temporary files is changed with the ending signals blocked,
// so that the handler never meets it half changed; the handler itself
// only unlinks, restores the terminal (write and tcsetattr) and raises.
#include "platform/signals.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/terminal.h"

namespace {

constexpr int kEnding[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

struct Temp {
  char* name;  // as kept (DOS name)
  char* path;  // the Linux path it resolved to
  Temp* next;
};
Temp* temps = nullptr;

char* copy(const std::string& s) {
  char* p = static_cast<char*>(std::malloc(s.size() + 1));
  if (p) std::memcpy(p, s.c_str(), s.size() + 1);
  return p;
}

// Blocks the ending signals while it lives.
struct Blocked {
  sigset_t old;
  Blocked() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kEnding) sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, &old);
  }
  ~Blocked() { sigprocmask(SIG_SETMASK, &old, nullptr); }
  Blocked(const Blocked&) = delete;
  Blocked& operator=(const Blocked&) = delete;
};

void on_ending(int sig) {
  for (Temp* t = temps; t; t = t->next) unlink(t->path);
  term_stop();
  struct sigaction dfl{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  raise(sig);  // delivered, with the default action, when this returns
}

}  // namespace

void signals_start() {
  signal(SIGXFSZ, SIG_IGN);
  for (int s : kEnding) {
    struct sigaction now;
    if (sigaction(s, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) continue;
    struct sigaction sa{};
    sa.sa_handler = on_ending;
    sigemptyset(&sa.sa_mask);
    for (int o : kEnding) sigaddset(&sa.sa_mask, o);
    sa.sa_flags = SA_RESTART;
    sigaction(s, &sa, nullptr);
  }
}

void temps_keep(const char* name) {
  Temp* t = static_cast<Temp*>(std::malloc(sizeof(Temp)));
  if (!t) return;
  t->name = copy(name);
  t->path = copy(dos_path(name));
  if (!t->name || !t->path) {
    std::free(t->name);
    std::free(t->path);
    std::free(t);
    return;
  }
  Blocked b;
  t->next = temps;
  temps = t;
}

void temps_forget(const char* name) {
  Temp* gone = nullptr;
  {
    Blocked b;
    for (Temp** p = &temps; *p; p = &(*p)->next) {
      if (std::strcmp((*p)->name, name) == 0) {
        gone = *p;
        *p = gone->next;
        break;
      }
    }
  }
  if (!gone) return;
  std::free(gone->name);
  std::free(gone->path);
  std::free(gone);
}

void temps_remove() {
  Temp* all;
  {
    Blocked b;
    all = temps;
    temps = nullptr;
  }
  while (Temp* t = all) {
    all = t->next;
    unlink(t->path);
    std::free(t->name);
    std::free(t->path);
    std::free(t);
  }
}
