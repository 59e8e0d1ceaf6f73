#!/usr/bin/env python3
"""Writes a length-prefixed field record built by an independent writer, for the field
record tests to read back.

field_records.txt: the first line is the whole record, each later line one of its
values in order; every line is the hexadecimal form of the text as UTF-16
little-endian, so lengths count UTF-16 units exactly as the record format does.
"""
import binascii
import os
import sys

VALUES = [
    '',
    'abc',
    '(3:abc)',
    'a)b(c:d',
    '\U0001F600 smile',
    'caf\u00e9 \u4e2d\u6587',
    '0',
    '-2147483648',
    'x' * 2000,
    'nul\0inside',
    ')',
    '(',
    ':',
]


def u16(text):
    return text.encode('utf-16-le', 'surrogatepass')


def field(value):
    units = len(u16(value)) // 2
    return '(%d:%s)' % (units, value)


def main():
    folder = sys.argv[1]
    record = ''.join(field(v) for v in VALUES)
    with open(os.path.join(folder, 'field_records.txt'), 'w', newline='\n') as f:
        for text in [record] + VALUES:
            f.write(binascii.hexlify(u16(text)).decode('ascii') + '\n')


if __name__ == '__main__':
    main()
