// The keyboard over the two back ends, and the headless key queue.
#include "platform/keys.h"

#include <errno.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyscript.h"
#include "platform/terminal.h"
#include "platform/video.h"

namespace {

constexpr int kInsertKey = 1082;

// Headless keys in order, in runs of key bytes (keyscript.h); the keys of
// a run queued for later are not there before its due time, and hold back
// the keys behind them.
struct Run {
  std::string keys;
  std::size_t at;    // the next key
  std::int64_t due;  // clk_ms() from which the keys are waiting
};
std::deque<Run> queue;
std::size_t queued = 0;  // keys in the queue

void enqueue(std::string&& keys, std::int64_t due) {
  std::size_t n = keybytes_count(keys);
  if (n == 0) return;
  queued += n;
  queue.push_back({std::move(keys), 0, due});
}

void enqueue(const std::vector<int>& keys, std::int64_t due) {
  std::string bytes;
  for (int k : keys) keybytes_add(bytes, k);
  enqueue(std::move(bytes), due);
}

int dequeue() {
  Run& r = queue.front();
  int k = keybytes_next(r.keys, &r.at);
  queued--;
  if (r.at >= r.keys.size()) queue.pop_front();
  return k;
}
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
    return dequeue();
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
    if (queue.empty()) enqueue(std::vector<int>{exhausted()}, 0);
    std::int64_t wait = queue.front().due - clk_ms();
    if (wait > 0) clk_sleep(static_cast<int>(wait));
    return;
  }
  vid_flush();
  while (!held) held = term_key(-1);
}

bool kbd_insert() { return insert_on; }
void kbd_set_insert(bool on) { insert_on = on; }

void headless_keys(const std::vector<int>& keys) { enqueue(keys, 0); }
void headless_key_bytes(std::string&& keys) { enqueue(std::move(keys), 0); }
void headless_keys_after(int ms, const std::vector<int>& keys) { enqueue(keys, clk_ms() + ms); }
void headless_escape_at_end(bool on) {
  escape_armed = on;
  escape_given = false;
}
void headless_clear_keys() {
  queue.clear();
  queued = 0;
}
void headless_work_done() { work_done = true; }
int headless_pending() { return static_cast<int>(queued); }
