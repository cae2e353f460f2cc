// Placeholder until the calendar lands.
#include "screen/popups.h"

void calendar() {}
