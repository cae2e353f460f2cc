#include "screen/screen.h"
#include "support/errors.h"

ScreenState scr = {0, 0, 0, 0, 0, nullptr};

// Every program that uses the screen reports its errors there; the
// error exits learn it before main (errscreen.cpp).
extern const ErrScreen Err_on_screen;
static const bool on_screen = (Err_screen = Err_on_screen, true);
