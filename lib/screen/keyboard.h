#pragma once

// Key codes: the character code, or 1000 + scan code. inkey's timeout:
// 0 waits without limit, > 0 at most that many seconds, < 0 only polls.
int inkey(int timeout);
int keyis(const char* mnemonic);
int keycode(const char* mnemonic);
int keyindex(int code);
const char* keyname(const char* mnemonic);
const char* keynamei(int index);

// Builds the key tables if they are not built yet; reads no key. inkey and
// the name lookups call it themselves.
void keyinit();
