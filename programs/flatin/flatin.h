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
  std::vector<std::string> wide;  // C fields wider than 255, which some readers misread
};

// Reads opsdbf.dbf. A row that cannot make a sound table ends the run
// with a message naming it, before any table is created; so does a list
// with no field to load.
void read_description(InDescription* d);

// The new table from the text file; returns the records loaded. The table
// is built under a temporary name and takes its own name at the end.
long load(const InDescription& d, const std::string& textname, const std::string& table);

// True when a cut numeric text is a number once normalised ("-007.50",
// "000-3.5", " 12 "), blank, or zero; false for "1,5", "12abc", "--5",
// "-" and the like.
bool numeric_text(const char* text, std::size_t n);
// Ends the load (status 4) when the text of a numeric field is not a
// number, naming the line, the field and the text.
[[noreturn]] void not_a_number(const std::string& text, long line, int field, const std::string& textname);

// The numeric text of len bytes (a column of a line) fitted to a field of
// width and decimals: exactly width bytes at out (the first width
// characters of a number wider than the field). False, and nothing
// written, when the text is no number (numeric_text).
bool fit_number(const char* text, std::size_t len, int width, int decimals, char* out);
