#pragma once
// The export program's parts.
#include <string>
#include <vector>

// One row of flatout.dbf, as the export reads it.
struct OutRow {
  long filler;       // blanks of a filler row; 0 for data and omitted rows
  bool omitted;      // "&NAME": the source field is skipped
  std::string name;  // FNAME trimmed (for the check against the source)
};

// flatout.dbf from the source table's fields, when it is missing.
void make_description(const std::string& table);
// The rows of flatout.dbf in physical order.
std::vector<OutRow> read_description();
// A text for the status line (within its 80 columns) when the data rows
// name other fields than the source table has at their positions; empty
// when they agree.
std::string description_mismatch(const std::vector<OutRow>& rows, const std::string& table);
// Why the rows cannot be exported from a table of nfields fields; empty
// when they can.
std::string description_fault(const std::vector<OutRow>& rows, int nfields);

// Opens the source for the export: record order, or the order of key
// through the table's index, or a private one when the table's index
// file has another expression; then the filter.
void open_source(const std::string& table, const std::string& key, const std::string& filter);
// Closes the source and removes a private index.
void close_source();
// Writes the visible records to the text file; returns their number.
long unload(const std::vector<OutRow>& rows, const std::string& textname);
