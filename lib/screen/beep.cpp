/*
 * Passes hz and ms unchanged to the platform layer's speaker tone.
 */
#include "platform/speaker.h"
#include "screen/screen.h"

void beep(int hz, int ms) { spk_tone(hz, ms); }
