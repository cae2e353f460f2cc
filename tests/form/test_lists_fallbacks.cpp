// The form engine's stand-ins for the list tests (see formfallback.h).
#include "form/formfallback.h"
