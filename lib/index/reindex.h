#pragma once
// Writes an index file bottom-up from entries delivered in index order:
// every page filled to the planned count, in one sequential pass, the root
// last.
#include <cstdint>

struct ReindexState;

// Whether the tree of total entries fits in a file that 32-bit page
// offsets can address.
bool Reindex_fits(std::int64_t total, int keysize);
// Truncates the file and writes the header page with a zero stamp. total
// is the exact number of entries that will follow.
// file names the index file in messages; the caller keeps it until
// Reindex_done.
int Reindex_init(ReindexState** r, int fd, std::int64_t total, int keysize, const char* expr,
                 const char* file = nullptr);
void Reindex_add(ReindexState* r, const char* key, std::int32_t recno);
// Writes the pending pages, then the header with the root; syncs the file
// and only then writes the stamp (7 bytes) and the table's mark (header
// bytes 286-297). Returns the root offset.
std::uint32_t Reindex_done(ReindexState** r, const char* stamp, const char* mark);
