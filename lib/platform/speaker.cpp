// The PC speaker: the terminal bell, or a log when headless.
#include "platform/speaker.h"

#include <cstdint>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/terminal.h"

namespace {

std::vector<std::string> tone_log;
std::int64_t last_bell = -1000;

}  // namespace

// The bell has no pitch or length, so the tone is not waited out: the
// error tone is 25 ms and the screen should answer at once. Bursts of
// tones ring once.
void spk_tone(int hz, int ms) {
  if (console_is_headless()) {
    tone_log.push_back(std::to_string(hz) + "/" + std::to_string(ms));
    return;
  }
  std::int64_t now = clk_ms();
  if (now - last_bell >= 100) {
    term_bell();
    last_bell = now;
  }
}

const std::vector<std::string>& spk_log() { return tone_log; }

void spk_clear_log() { tone_log.clear(); }
