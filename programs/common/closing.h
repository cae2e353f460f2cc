#pragma once
// The end of a transfer.

// The message box: "Сделано !", the verb and the count of records, and a
// notice when one is given; it waits for a key.
void closing_message(const char* verb, long count, const char* note = nullptr);
