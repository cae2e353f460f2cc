// Time: the monotonic clock, sleeping, and the local date.
#include "platform/clock.h"

#include <cerrno>
#include <ctime>

#include "platform/console.h"
#include "platform/video.h"

namespace {

// Headless runs do not sleep: waits move this offset on instead.
std::int64_t virtual_ms = 0;

bool fixed = false;
DateTime fixed_dt{};

}  // namespace

std::int64_t clk_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000 + virtual_ms;
}

void clk_sleep(int ms) {
  if (ms <= 0) return;
  if (console_is_headless()) {
    virtual_ms += ms;
    return;
  }
  vid_flush();  // what was drawn before a pause is seen during it
  timespec left{ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&left, &left) == -1 && errno == EINTR) {
  }
}

DateTime clk_now() {
  if (fixed) return fixed_dt;
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void clk_fix(const DateTime* dt) {
  fixed = dt != nullptr;
  if (dt) fixed_dt = *dt;
}
