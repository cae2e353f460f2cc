"""Dumps a DBF table through dbfread, as raw CP866 bytes.

Output: a line "FIELDS name:type:length:decimals ...", then one line per
live record "R v1|v2|...", then one per deleted record "D v1|v2|...";
values are the stored bytes exactly.
"""
import sys

import dbfread


def main():
    table = dbfread.DBF(sys.argv[1], encoding='cp866', raw=True, load=True,
                        ignore_missing_memofile=True,
                        char_decode_errors='strict')
    out = sys.stdout.buffer
    fields = ' '.join('%s:%s:%d:%d' % (f.name, f.type, f.length, f.decimal_count)
                      for f in table.fields)
    out.write(b'FIELDS ' + fields.encode('ascii') + b'\n')
    for tag, records in ((b'R ', table.records), (b'D ', table.deleted)):
        for rec in records:
            out.write(tag + b'|'.join(rec.values()) + b'\n')


main()
