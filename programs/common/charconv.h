#pragma once
// Text crossing the program's edge: arguments, key scripts and messages on
// standard output and standard error are in the locale's character set,
// everything inside is CP866. Every such conversion goes through here.
#include <cstdio>
#include <string>
#include <string_view>

std::string locale_to_cp866(std::string_view text);
std::string cp866_to_locale(std::string_view text);
// A key script as the key-script reader wants it: UTF-8.
std::string locale_to_utf8(std::string_view text);

// Writes CP866 text to a stream in the locale's character set and flushes.
void say(std::FILE* stream, std::string_view cp866);
