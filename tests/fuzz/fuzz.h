#pragma once
// A fuzz target is one file in this folder that defines fuzz_one. Each
// input runs once in a fresh process (the engine's fork server, or a child
// of the replay driver) inside an empty directory of its own, so the
// target may write files by fixed names and need not clean up. A fatal
// exit of the library (Err_stop) is an expected outcome for damaged input;
// a signal, a sanitizer report or a run that does not end is a finding.
// A target that sees the library break a promise calls fuzz::fail.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

void fuzz_one(const unsigned char* data, std::size_t size);

namespace fuzz {

[[noreturn]] void fail(const char* what);  // message on standard error, then abort

// The input as a file, and as a NUL-terminated text (cut at its first NUL).
void write_file(const char* name, const unsigned char* data, std::size_t size);
std::string text(const unsigned char* data, std::size_t size);

// A sound table of nrec records with a fixed update stamp: NAME C 10,
// CITY C 8, SUMMA N 7.2, DAT D 8, and NOTE C note when note is not 0;
// some records are marked deleted. Indexes built on it stay fresh when it
// is reopened.
void write_table(const char* name, int nrec = 40, int note = 0);

// Walks in the current order, top to bottom and bottom to top, fetching
// every field of every record; returns the record numbers met. A walk
// longer than limit steps has lost its way.
std::vector<std::int32_t> walk_forward(long limit);
std::vector<std::int32_t> walk_back(long limit);
// The two walks must meet the same records in opposite orders.
void walk_both(long limit);

}  // namespace fuzz
