#pragma once

// The two programs differ in a few behaviours of the library. Each
// program's main sets its edition before anything else; the code that
// behaves differently asks edition(). Asking before it is set is a
// programming error, which the debug build reports.
enum class Edition { unset, flatout, flatin };

void set_edition(Edition e);
Edition edition();
