#pragma once
// Decoding terminal input into BIOS key codes (xterm, tmux and Linux
// console sequences; Shift/Ctrl/Alt modifiers; UTF-8 to CP866).
#include <cstddef>

// Decodes the key at the start of buf[0..n). Returns the number of bytes
// it took and stores the key code in *key (0 for a sequence that means no
// key, such as an unknown escape sequence, which is swallowed whole).
// Returns 0 when the bytes are a proper prefix of a longer sequence and
// more may come; with final set (the short Esc timeout ran out) such a
// prefix is decoded as it stands (a lone Esc is Esc).
std::size_t key_decode(const unsigned char* buf, std::size_t n, bool final, int* key);
