#pragma once
// Weak stand-ins for the form engine's state and field lookup, so that the
// list tests and the list demo link before the form driver is in; the
// engine's own definitions take their place as soon as they are linked.
#include "form/form.h"
#include "support/dstr.h"

__attribute__((weak)) FormState fs;

__attribute__((weak)) int Formfield(const FormDef* f, const char* name) {
  for (int k = 1; f && k <= M_ALEN(f->names); k++)
    if (STRICMPB(f->names[k] ? f->names[k] : "", name ? name : "") == 0) return k;
  return -1;
}
