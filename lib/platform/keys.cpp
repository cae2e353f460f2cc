// The keyboard over the two back ends, and the headless key queue.
#include "platform/keys.h"

#include <errno.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/terminal.h"
#include "platform/video.h"

namespace {

constexpr int kInsertKey = 1082;

// Headless keys in order; a key queued for later is not there before its
// due time, and holds back the keys behind it.
struct Queued {
  int key;
  std::int64_t due;  // clk_ms() from which the key is waiting
};
std::deque<Queued> queue;
bool insert_on = false;
// A key kbd_wait took from the terminal to know one was there; the next
// read returns it.
int held = 0;

// A script's run is told Esc once when its keys are used up, as a user
// would press it to leave; the wait after that ends the run.
bool escape_armed = false;
bool escape_given = false;

// Set once the run's work is done: running out then ends it quietly.
bool work_done = false;

[[noreturn]] void ran_out() {
  std::fflush(stdout);
  if (work_done) std::exit(0);
  std::fprintf(stderr, "%s: key script ran out (waiting for a key without a time limit, none left)\n",
               program_invocation_short_name);
  if (escape_armed) {
    std::fprintf(stderr, "%s: the program still waited after the closing Esc; the last screen:\n",
                 program_invocation_short_name);
    std::fputs(headless_text().c_str(), stderr);
  }
  std::exit(3);
}

// The closing Esc, once; after it the run ends.
int exhausted() {
  if (!escape_armed || escape_given) ran_out();
  escape_given = true;
  return 27;
}

int take(int timeout_ms) {
  if (held) {
    int k = held;
    held = 0;
    return k;
  }
  if (!console_is_headless()) return term_key(timeout_ms);
  if (!queue.empty()) {
    std::int64_t wait = queue.front().due - clk_ms();
    if (wait > 0) {
      // A key queued for later: the wait runs until it is due, or out.
      if (timeout_ms >= 0 && timeout_ms < wait) {
        clk_sleep(timeout_ms);
        return 0;
      }
      clk_sleep(static_cast<int>(wait));
    }
    int k = queue.front().key;
    queue.pop_front();
    return k;
  }
  if (timeout_ms < 0) return exhausted();
  clk_sleep(timeout_ms);  // headless: the clock moves on at once
  return 0;
}

bool due() { return !queue.empty() && queue.front().due <= clk_ms(); }

}  // namespace

bool kbd_ready() {
  if (held) return true;
  if (console_is_headless()) return due();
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
    if (queue.empty()) queue.push_back({exhausted(), 0});
    std::int64_t wait = queue.front().due - clk_ms();
    if (wait > 0) clk_sleep(static_cast<int>(wait));
    return;
  }
  vid_flush();
  while (!held) held = term_key(-1);
}

bool kbd_insert() { return insert_on; }
void kbd_set_insert(bool on) { insert_on = on; }

void headless_keys(const std::vector<int>& keys) {
  for (int k : keys) queue.push_back({k, 0});
}
void headless_keys_after(int ms, const std::vector<int>& keys) {
  std::int64_t at = clk_ms() + ms;
  for (int k : keys) queue.push_back({k, at});
}
void headless_escape_at_end(bool on) {
  escape_armed = on;
  escape_given = false;
}
void headless_clear_keys() { queue.clear(); }
void headless_work_done() { work_done = true; }
int headless_pending() { return static_cast<int>(queue.size()); }
