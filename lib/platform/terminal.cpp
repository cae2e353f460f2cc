// Placeholder until the terminal back end lands.
#include "platform/terminal.h"

bool term_start() { return false; }
void term_stop() {}
void term_draw(const unsigned char*, const CursorState&) {}
bool term_key_ready() { return false; }
int term_key(int) { return 0; }
void term_bell() {}
