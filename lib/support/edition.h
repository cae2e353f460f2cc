#pragma once

// The library is compiled once for each program. Code that behaves
// differently in the two programs tests this constant with if constexpr.
enum class Edition { flatout, flatin };

#ifndef FLAT_EDITION
#error "FLAT_EDITION must be set by the build (Edition::flatout or Edition::flatin)"
#endif

inline constexpr Edition edition = FLAT_EDITION;
