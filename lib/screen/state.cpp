/*
 * Defines the shared display state; keycodes is null until keyinit builds its table.
 */
#include "screen/screen.h"

ScreenState scr = {0, 0, 0, 0, 0, nullptr};
