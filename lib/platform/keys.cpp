// The keyboard over the two back ends, and the headless key queue.
#include "platform/keys.h"

#include <cstdio>
#include <cstdlib>
#include <deque>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/terminal.h"
#include "platform/video.h"

namespace {

constexpr int kInsertKey = 1082;

std::deque<int> queue;
bool insert_on = false;
// A key kbd_wait took from the terminal to know one was there; the next
// read returns it.
int held = 0;

[[noreturn]] void ran_out() {
  std::fflush(stdout);
  std::fputs("headless: key script ran out (waiting for a key without a time limit, none left)\n",
             stderr);
  std::exit(3);
}

int take(int timeout_ms) {
  if (held) {
    int k = held;
    held = 0;
    return k;
  }
  if (!console_is_headless()) return term_key(timeout_ms);
  if (!queue.empty()) {
    int k = queue.front();
    queue.pop_front();
    return k;
  }
  if (timeout_ms < 0) ran_out();
  clk_sleep(timeout_ms);  // headless: the clock moves on at once
  return 0;
}

}  // namespace

bool kbd_ready() {
  if (held) return true;
  if (console_is_headless()) return !queue.empty();
  vid_sync();
  return term_key_ready();
}

int kbd_read(int timeout_ms) {
  if (timeout_ms == 0)
    vid_sync();
  else
    vid_flush();
  int k = take(timeout_ms);
  if (k == kInsertKey) insert_on = !insert_on;
  return k;
}

void kbd_wait() {
  if (held) return;
  if (console_is_headless()) {
    if (queue.empty()) ran_out();
    return;
  }
  vid_flush();
  while (!held) held = term_key(-1);
}

bool kbd_insert() { return insert_on; }
void kbd_set_insert(bool on) { insert_on = on; }

void headless_keys(const std::vector<int>& keys) { queue.insert(queue.end(), keys.begin(), keys.end()); }
void headless_clear_keys() { queue.clear(); }
int headless_pending() { return static_cast<int>(queue.size()); }
