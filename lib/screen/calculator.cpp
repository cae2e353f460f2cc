// Placeholder until the calculator lands.
#include "screen/popups.h"

void calcul() {}
