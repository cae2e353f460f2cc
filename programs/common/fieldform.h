#pragma once
// The field-list form of both programs: its default description file and
// the one call that runs it.
#include <string>

// The default form description of this program, as written to its form
// file: CP866, lines ended by CR LF, the last line without a line end.
std::string default_form_text();

// Writes the default form description into name when no such file
// exists. A file that cannot be written ends the run (fatal exit).
void write_default_form(const char* name);

// Runs the form driver on the form string and returns its result: 4 or
// less when the user left without accepting, 8 or 9 when he accepted. A
// scripted run whose form file gives no form is refused, naming the file.
int run_field_form(const char* formstring, const char* formfile);

// Deletes the wholly empty rows of an accepted field list (name, width
// and decimals blank or zero, whatever the type holds: the preset of a
// new row) and packs the table when there were any.
void drop_empty_rows(const char* table);

// The integer value of a number field of the description (FLEN, FPTR):
// blanks, a sign, digits; anything else ends it. Not limited to 16 bits.
long row_int(const char* text);
