#pragma once
// The import program's parts.
#include <string>
#include <vector>

// The load's view of the rows of opsdbf.dbf.
struct InRow {
  long filler;    // columns skipped by a filler row; 0 otherwise
  bool textless;  // "&NAME": the field takes no columns
};

struct InDescription {
  std::vector<InRow> rows;
  std::string fields;  // the new table's field-description string
  long width = 0;      // the described line width
};

// Reads opsdbf.dbf (false when it holds no records). A row that cannot
// make a sound table ends the run with a message naming it, before any
// table is created.
bool read_description(InDescription* d);

// The new table from the text file; returns the records loaded. The table
// is built under a temporary name and takes its own name at the end.
long load(const InDescription& d, const std::string& textname, const std::string& table);

// The numeric text of len bytes (a column of a line) fitted to a field of
// width and decimals: exactly width bytes at out. False when the number
// is wider than the field, which then holds its first width characters.
bool fit_number(const char* text, std::size_t len, int width, int decimals, char* out);
