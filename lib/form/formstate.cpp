#include "form/form.h"

FormState fs;
