#pragma once
#include <string>
#include <vector>

// A tone of hz for ms. On a terminal: the bell, at most every 100 ms;
// headless: an entry "hz/ms" in the log.
void spk_tone(int hz, int ms);
const std::vector<std::string>& spk_log();
void spk_clear_log();
