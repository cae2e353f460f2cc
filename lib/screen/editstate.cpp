/*
 * Sets the editor's shared state to its start values.
 */
#include "screen/editstate.h"

int ed_allow = 1;
int ed_more = 1;
int ed_showmode = 1;
int ed_arrowsleave = 0;
// keyinit and the first curset zero it again.
int ed_insert = 0;
FormMode Formmode = FM_VIEW;
