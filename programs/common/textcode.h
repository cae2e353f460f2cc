#pragma once
// The text file in the character set -e names: each line converted whole,
// on its way out of or into CP866.
#include <string>

#include "common/session.h"

// The conversions below, for a run with -e.
void line_out_recoded(std::string* line, long record);
void line_in_recoded(const char** line, long* len, std::size_t limit, bool cut, long lineno,
                     const std::string& textname);

// A record's line (CP866, "\n" at its end) to the text's character set,
// in place; a character the set lacks ends the run naming the record.
inline void line_out(std::string* line, long record) {
  if (text_recode()) line_out_recoded(line, record);
}

// A line read from the text (*line, *len bytes) to CP866, at most limit
// bytes of it: *line and *len then stand for the converted text, valid
// until the next call. cut tells that the line was longer than what was
// read. Bytes that are no character of the set, or one CP866 lacks, end
// the run naming the line and the file.
inline void line_in(const char** line, long* len, std::size_t limit, bool cut, long lineno,
                    const std::string& textname) {
  if (text_recode()) line_in_recoded(line, len, limit, cut, lineno, textname);
}

// How many bytes of text a line of n CP866 characters may take in the
// text's character set, for the size of what is read.
long text_bytes(long n);
