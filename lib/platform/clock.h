#pragma once
#include <cstdint>

// Monotonic milliseconds since an arbitrary start.
std::int64_t clk_ms();
// Sleeps; in headless mode the clock moves on without sleeping.
void clk_sleep(int ms);

struct DateTime { int year, month, day, hour, minute, second; };
// Local date and time. Tests may fix it with clk_fix (nullptr releases).
DateTime clk_now();
void clk_fix(const DateTime* dt);
