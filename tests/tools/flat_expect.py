"""The text file the export should write, computed from raw records.

Arguments: the source table, the description table, and optionally a key
expression (field names joined by "+", of character or date fields) and a
filter. Reads both tables through dbfread as raw bytes and writes the
expected text (CP866, CR LF line ends) to standard output:
- rows: empty name and nonzero width is a filler of that many blanks; a
  name beginning with "&" writes nothing; any other row writes a source
  field: the one it names (letter case aside) when every such row and every
  "&" row names a field of the table, otherwise the next one by position
  (fillers not counted);
- N fields: blanks trimmed, zeros added on the left to the field's width;
  other fields as stored;
- live records only; in key order (equal keys keep record order) when a key
  is given; the filter's groups "|", conditions "&", operators = != > >= <
  <= { on field names and RECNO.
"""
import decimal
import sys

import dbfread


def open_raw(name):
    return dbfread.DBF(name, encoding='cp866', raw=True, load=True, char_decode_errors='strict')


def number(text):
    text = text.strip()
    try:
        return decimal.Decimal(text) if text else decimal.Decimal(0)
    except decimal.InvalidOperation:
        digits = ''.join(c for c in text if c.isdigit() or c in '.-')
        return decimal.Decimal(digits or 0)


def fold(text):
    return text.decode('cp866').upper().rstrip(' ')


def holds(cond, fields, rec, recno):
    cond = cond.strip()
    for i in range(len(cond)):
        for op in ('!=', '=', '>=', '>', '<=', '<', '{'):
            if cond.startswith(op, i):
                name, value = cond[:i], cond[i + len(op):]
                break
        else:
            continue
        break
    if name.upper() == 'RECNO':
        left, kind = str(recno).encode(), 'N'
    else:
        field = next(f for f in fields if f.name.upper() == name.upper())
        left, kind = rec[field.name], field.type
    if op == '{':
        return value.upper() in left.decode('cp866').upper()
    if op in ('=', '!=') and kind != 'N':
        equal = fold(left) == value.upper().rstrip(' ')
        return equal if op == '=' else not equal
    a, b = number(left.decode('cp866')), number(value)
    return {'=': a == b, '!=': a != b, '>': a > b, '>=': a >= b, '<': a < b, '<=': a <= b}[op]


def visible(flt, fields, rec, recno):
    if not flt:
        return True
    return any(all(holds(c, fields, rec, recno) for c in group.split('&')) for group in flt.split('|'))


def main():
    source, desc = open_raw(sys.argv[1]), open_raw(sys.argv[2])
    key = sys.argv[3] if len(sys.argv) > 3 and sys.argv[3] and not sys.argv[3].startswith('0') else ''
    flt = sys.argv[4] if len(sys.argv) > 4 else ''
    fields = source.fields
    rows = []
    for row in desc.records:
        name = row['FNAME'].decode('cp866').strip()
        width = int(number(row['FLEN'].decode('cp866')))
        rows.append((name, width))
    by_name = {f.name.upper(): f for f in fields}
    own = all(name.lstrip('&').upper() in by_name for name, width in rows if name or not width)
    pieces, nfield = [], 0
    for name, width in rows:
        if not name and width:
            pieces.append(b' ' * width)
            continue
        nfield += 1
        if not name.startswith('&'):
            pieces.append(by_name[name.upper()] if own else fields[nfield - 1])
    # dbfread keeps live and deleted records apart: number them as the file does.
    numbered = []
    live, dead = iter(source.records), iter(source.deleted)
    with open(sys.argv[1], 'rb') as f:
        data = f.read()
    hdrlen = int.from_bytes(data[8:10], 'little')
    reclen = int.from_bytes(data[10:12], 'little')
    count = int.from_bytes(data[4:8], 'little')
    for n in range(count):
        mark = data[hdrlen + n * reclen:hdrlen + n * reclen + 1]
        rec = next(dead) if mark == b'*' else next(live)
        if mark != b'*':
            numbered.append((n + 1, rec))
    rows = [(n, r) for n, r in numbered if visible(flt, fields, r, n)]
    if key:
        rows.sort(key=lambda nr: b''.join(nr[1][name] for name in key.split('+')))
    out = sys.stdout.buffer
    for n, rec in rows:
        line = b''
        for p in pieces:
            if isinstance(p, bytes):
                line += p
            elif p.type == 'N':
                value = rec[p.name].strip(b' ')
                line += b'0' * (p.length - len(value)) + value
            else:
                line += rec[p.name].ljust(p.length, b' ')
        out.write(line + b'\r\n')


main()
