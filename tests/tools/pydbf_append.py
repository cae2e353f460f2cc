"""Appends records to a DBF table through python-dbf.

Arguments: the table, and optionally a field list in python-dbf's
form ("NAME C(20); QTY N(8,2); BORN D; OK L"): then the table is first
created, a version-3 table in code page 866. Each line of standard input (CP866) is
one record: its field values joined by "|", as text for every field type
(an empty number or date is stored blank); a line that begins with "*"
gives a record that is then marked deleted.
"""
import datetime
import sys

import dbf


def convert(kind, text):
    if kind == 'N':
        text = text.strip()
        if not text:
            return None
        return float(text) if '.' in text else int(text)
    if kind == 'D':
        text = text.strip()
        return datetime.date(int(text[:4]), int(text[4:6]), int(text[6:8])) if text else None
    if kind == 'L':
        return text.strip().upper() in ('T', 'Y')
    return text


def main():
    if len(sys.argv) > 2:
        table = dbf.Table(sys.argv[1], sys.argv[2], codepage='cp866', dbf_type='db3')
    else:
        table = dbf.Table(sys.argv[1], codepage='cp866')
    table.open(mode=dbf.READ_WRITE)
    kinds = [table.field_info(f).field_type for f in table.field_names]
    kinds = [chr(k) if isinstance(k, int) else str(k)[0] for k in kinds]
    for line in sys.stdin.buffer.read().decode('cp866').splitlines():
        deleted = line.startswith('*')
        values = (line[1:] if deleted else line).split('|')
        table.append(tuple(convert(k, v) for k, v in zip(kinds, values)))
        if deleted:
            dbf.delete(table[-1])
    table.close()


main()
