// Keys from the terminal: bytes read in the outside character set,
// decoded to UTF-8 and then to key codes; a lone Esc is told from the
// start of a sequence by the time that passes after it.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/codeset.h"
#include "platform/keydecode.h"
#include "platform/terminal.h"
#include "platform/terminal_int.h"

namespace {

[[noreturn]] void hung_up() {
  term_stop();
  std::exit(1);
}

// Appends bytes read from the terminal to inbuf as UTF-8.
void take_in(const char* p, std::size_t n) {
  term.carry.append(p, n);
  std::size_t used = outside_to_utf8(term.carry, &term.inbuf);
  term.carry.erase(0, used);
  if (term.carry.size() > 8) term.carry.clear();  // no character is that long
}

// Waits at most wait_ms (< 0 without limit) for input and reads what is
// there; while the notice is up, only for the signals (keys wait where
// they are). False when nothing came.
bool read_input(int wait_ms) {
  bool keys = !term.notice_on;
  if (keys && term.inbuf.size() >= kInFull) return true;
  pollfd pf[2] = {{STDIN_FILENO, static_cast<short>(keys ? POLLIN : 0), 0}, {term.wake_rd, POLLIN, 0}};
  int r = poll(pf, 2, wait_ms);
  if (r > 0 && (pf[1].revents & POLLIN)) {
    char drain[64];
    while (read(term.wake_rd, drain, sizeof drain) > 0) {
    }
  }
  if (term.resized) {
    redraw();
    return false;
  }
  if (r <= 0) return false;
  if (pf[0].revents & POLLIN) {
    char buf[kInFull];
    ssize_t got = read(STDIN_FILENO, buf, sizeof buf);
    if (got > 0) {
      take_in(buf, static_cast<std::size_t>(got));
      term.last_input = clk_ms();
      return true;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    hung_up();
  }
  if (pf[0].revents & (POLLHUP | POLLERR | POLLNVAL)) hung_up();
  return false;
}

// Decodes the next key from the input buffer: true with *key, or false
// when the buffer holds nothing or only the start of a sequence that may
// still go on.
bool take_key(int* key) {
  while (!term.inbuf.empty()) {
    bool final = term.inbuf.size() >= kInFull || clk_ms() - term.last_input >= kEscWaitMs;
    int k = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(term.inbuf.data());
    std::size_t used = key_decode(p, term.inbuf.size(), final, &k);
    if (used == 0) return false;
    term.inbuf.erase(0, std::min(used, term.inbuf.size()));
    if (k != 0) {
      *key = k;
      return true;
    }
  }
  return false;
}

}  // namespace

bool term_key_ready() {
  if (!term.active || term.notice_on) return false;
  if (term.pending_key) return true;
  if (!take_key(&term.pending_key)) {
    read_input(0);
    if (term.notice_on || !take_key(&term.pending_key)) term.pending_key = 0;
  }
  return term.pending_key != 0;
}

int term_key(int timeout_ms) {
  if (!term.active) return 0;
  std::int64_t start = clk_ms();
  for (;;) {
    if (!term.notice_on && term.pending_key) {
      int k = term.pending_key;
      term.pending_key = 0;
      return k;
    }
    int key;
    if (!term.notice_on && take_key(&key)) return key;
    std::int64_t now = clk_ms();
    std::int64_t wait = -1;
    if (timeout_ms >= 0) wait = start + timeout_ms > now ? start + timeout_ms - now : 0;
    if (!term.notice_on && !term.inbuf.empty()) {  // the start of a sequence: wait a little for the rest
      std::int64_t left = term.last_input + kEscWaitMs > now ? term.last_input + kEscWaitMs - now : 0;
      if (wait < 0 || left < wait) wait = left;
    }
    if (read_input(static_cast<int>(wait))) continue;
    now = clk_ms();
    if (!term.notice_on && !term.inbuf.empty() && now - term.last_input >= kEscWaitMs) continue;
    if (timeout_ms >= 0 && now - start >= timeout_ms) return 0;
  }
}
