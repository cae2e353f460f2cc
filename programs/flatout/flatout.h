#pragma once
// The export program's parts.
#include <string>
#include <vector>

// One row of flatout.dbf, as the export reads it.
struct OutRow {
  long filler;       // blanks of a filler row; 0 for data and omitted rows
  bool omitted;      // "&NAME": the source field is skipped
  std::string name;  // FNAME trimmed, without the "&" of an omitted row
  int field = 0;     // the source field a data row writes (take_fields); 0 for none
};

// Checks before the form: the table opens, the key expression and the
// filter name its fields, and the text file can be made where it goes.
// A fault ends the run with its message and code.
void check_arguments(const std::string& table, const std::string& key, const std::string& filter,
                     const std::string& textname);

// flatout.dbf from the source table's fields, when it is missing.
void make_description(const std::string& table);
// The rows of flatout.dbf in physical order.
std::vector<OutRow> read_description();
// A text for the status line (within its 80 columns) when a data or
// omitted row names a field the source table lacks: a list kept from
// another table; empty otherwise.
std::string description_mismatch(const std::vector<OutRow>& rows, const std::string& table);
// Gives each data row its source field. When every data and omitted row
// names a field of the table (case aside), each takes the field it names;
// otherwise rows stand for the fields by position, fillers not counted.
// Returns why the rows cannot be exported from the table; empty when they
// can.
std::string take_fields(std::vector<OutRow>* rows, const std::string& table);

// Opens the source for the export: record order, or the order of key
// through the table's index, or a private one when the table's index
// file has another expression; then the filter.
void open_source(const std::string& table, const std::string& key, const std::string& filter);
// Closes the source and removes a private index.
void close_source();
// Writes the visible records to the text file; returns their number.
long unload(const std::vector<OutRow>& rows, const std::string& textname);
