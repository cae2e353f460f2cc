"""Creates a dBase III table in code page 866 through python-dbf.

Arguments: the file name and the field specification in python-dbf's form
("NAME C(20); QTY N(8,2); BORN D; OK L"). Each line of standard input
(CP866) is one record: its values joined by "|", as text; an empty number
or date is stored blank; a line that begins with "*" gives a record that
is then marked deleted.
"""
import datetime
import sys

import dbf


def convert(kind, text):
    stripped = text.strip()
    if kind == 'N':
        if not stripped:
            return None
        return float(stripped) if '.' in stripped else int(stripped)
    if kind == 'D':
        return datetime.date(int(stripped[:4]), int(stripped[4:6]), int(stripped[6:8])) if stripped else None
    if kind == 'L':
        return stripped.upper() in ('T', 'Y')
    return text


def main():
    table = dbf.Table(sys.argv[1], sys.argv[2], codepage='cp866', dbf_type='db3')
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
