"""Dumps a DBF table through python-dbf, every record in file order.

Output: one line per record, "* " for a record marked deleted or "  " for
a live one, then the typed values joined by "|": text as stored (CP866),
numbers as Python prints them, dates as YYYY-MM-DD, logicals as T or F.
An optional second argument names the table type python-dbf is to assume
("clp" reads character fields longer than 255).
"""
import datetime
import sys

import dbf


def show(value):
    if isinstance(value, str):
        return value.encode('cp866')
    if isinstance(value, bool):
        return b'T' if value else b'F'
    if isinstance(value, (datetime.date, dbf.Date)):
        return str(value).encode('ascii') if value else b''
    if value is None:
        return b''
    return repr(value).encode('ascii')


def main():
    kind = sys.argv[2] if len(sys.argv) > 2 else None
    table = dbf.Table(sys.argv[1], codepage='cp866', dbf_type=kind)
    table.open(mode=dbf.READ_ONLY)
    out = sys.stdout.buffer
    for rec in table:
        mark = b'* ' if dbf.is_deleted(rec) else b'  '
        out.write(mark + b'|'.join(show(rec[f]) for f in table.field_names) + b'\n')
    table.close()


main()
