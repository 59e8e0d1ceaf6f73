#!/usr/bin/env python3
"""Writes encoding fixtures produced by Python's own codecs, base64, binascii and
urllib.parse, for the encoding tests to compare against.

Every file has one case per line, fields separated by a tab, each field the
hexadecimal form of its bytes (texts as UTF-16 little-endian), so no escaping is needed.
"""
import base64
import binascii
import codecs
import os
import random
import sys
import urllib.parse


def hx(data):
    return binascii.hexlify(data).decode('ascii')


def u16(text):
    # surrogatepass keeps lone surrogates as the units they are.
    return hx(text.encode('utf-16-le', 'surrogatepass'))


def latin1_byte(error):
    """Decoding error handler: the first byte of the invalid part becomes the character
    of the same value, and decoding goes on with the next byte (so every byte that
    starts no valid UTF-8 sequence is read as Latin-1)."""
    if not isinstance(error, UnicodeDecodeError):
        raise error
    return chr(error.object[error.start]), error.start + 1


codecs.register_error('latin1byte', latin1_byte)


def write(folder, name, rows):
    with open(os.path.join(folder, name), 'w', newline='\n') as f:
        for row in rows:
            f.write('\t'.join(row) + '\n')


TEXTS = [
    'A', 'plain ascii text', 'caf\u00e9', '\u00ff\u0100\u07ff\u0800', '\u65e5\u672c\u8a9e',
    '\ufeff mark', '\uffef\uffff', '\U0001F600', 'Title \U0001F3B5 with emoji \U0001F600!',
    '\U00020000 rare CJK \U0002A6D6 \U0002F800', '\U00010000\U0010FFFF', 'mixed \u00e9\u4e2d\U0001D11E end',
    ' !"#$%&\'()*+,-./:;<=>?@[\\]^_`{|}~', 'a+b c', '100% sure', 'x' * 300,
]

# UTF-16 texts with lone surrogates: Python's UTF-16 decoder with "replace" turns each
# lone half into U+FFFD, which is what the UTF-8 encoder must write (EF BF BD).
LONE_SURROGATES = [
    '\ud800', '\udc00', 'a\ud83db', 'a\ude00b', '\ude00\ud83d', 'end\ud83d', '\ud83d\ud83d\ude00',
]

INVALID_UTF8 = [
    b'\xc0\x80', b'\xc1\xbf', b'\xe0\x80\x80', b'\xe0\x9f\xbf', b'\xf0\x80\x80\x80', b'\xf0\x8f\xbf\xbf',
    b'\xe2\x82', b'A\xe2\x82', b'\xe2\x82A', b'\xf0\x9f\x98', b'\xf0\x9f\x98A', b'\xf0\x9fA',
    b'\xe2\x28\xa1', b'\xc3\x28', b'\x80', b'\xbf\xbf', b'A\x80B',
    b'\xf4\x90\x80\x80', b'\xf5\x80\x80\x80', b'\xf8\x88\x80\x80\x80', b'\xfe', b'\xff', b'\xff\xfe',
    b'\xed\xa0\x80', b'\xed\xbf\xbf', b'\xed\xa0\xbd\xed\xb8\x80', b'\xed\x9f\xbf',
    b'\xef\xbf\xbd', b'\xef\xbb\xbfA', b'caf\xe9', b'\xe9t\xe9',
]


def main(folder):
    os.makedirs(folder, exist_ok=True)

    write(folder, 'utf8_encode.txt', [(u16(t), hx(t.encode('utf-8'))) for t in TEXTS] + [
        (u16(t), hx(t.encode('utf-16-le', 'surrogatepass').decode('utf-16-le', 'replace').encode('utf-8')))
        for t in LONE_SURROGATES])

    decode_rows = [(hx(t.encode('utf-8')), u16(t)) for t in TEXTS]
    decode_rows += [(hx(b), u16(b.decode('utf-8', 'latin1byte'))) for b in INVALID_UTF8]
    write(folder, 'utf8_decode.txt', decode_rows)

    rng = random.Random(1104)
    blocks = [bytes(rng.randrange(256) for _ in range(n)) for n in list(range(0, 70)) + [96, 97, 100, 191, 192, 193, 1000]]
    blocks += [b'\x00\x00\x00', b'\xff' * 5, b'Man', b'Ma', b'M']
    rows = []
    for block in blocks:
        flat = base64.b64encode(block).decode('ascii')
        lines = '\n'.join(flat[i:i + 64] for i in range(0, len(flat), 64))
        rows.append((hx(block), hx(lines.encode('ascii'))))
    write(folder, 'base64.txt', rows)
    # Text in MIME form (76-character lines, CR LF) must decode to the same bytes.
    write(folder, 'base64_mime.txt', [
        (hx(base64.encodebytes(b).replace(b'\n', b'\r\n')), hx(b)) for b in blocks if b])

    write(folder, 'hex.txt', [(hx(b), hx(binascii.hexlify(b).upper()), hx(binascii.hexlify(b))) for b in blocks])

    # quote with safe='' leaves exactly A-Z a-z 0-9 - . _ ~ and escapes the UTF-8
    # bytes of everything else with upper-case digits.
    write(folder, 'url_encode.txt', [(u16(t), hx(urllib.parse.quote(t, safe='').encode('ascii'))) for t in TEXTS])

    # unquote and unquote_plus decode each escape once and read the bytes as UTF-8, a
    # byte that starts no valid sequence as Latin-1; the test compares them with decoding without escape protection.
    # Inputs hold no %25 followed by two hexadecimal digits: there the decoder, which
    # tests the last three characters written after each copy, makes a new escape of
    # the decoded '%' and the digits, where a one-pass decoder does not.
    url_inputs = [urllib.parse.quote(t, safe='') for t in TEXTS] + [
        urllib.parse.quote_plus(t) for t in TEXTS] + [
        'a+b%2Bc', '%C3%A9', '%c3%a9', '%e2%82%ac%20', '%F0%9F%98%80', '%ED%A0%80', '%C3', '%C3%28', '%FF%FE',
        'no escapes', '%', '%4', '%4g', '%%41', 'caf\u00e9%20x', '\u65e5\u672c%E8%AA%9E', '\U0001F600%20%F0%9F%8E%B5',
        'x%E9y', '%00x',
    ]
    rows = []
    for text in url_inputs:
        rows.append(('0', u16(text), u16(urllib.parse.unquote(text, errors='latin1byte'))))
        rows.append(('1', u16(text), u16(urllib.parse.unquote_plus(text, errors='latin1byte'))))
    write(folder, 'url_decode.txt', rows)

    # With escape protection every escape is decoded exactly once, as unquote does: a
    # decoded '%' never starts a new escape, and the escapes after it still decode.
    percent_texts = ['50% off', '%%', '%41', '100%', '%\u00e9', '%25', '%\U0001F600%']
    protected_inputs = url_inputs + [urllib.parse.quote(t, safe='') for t in percent_texts] + [
        urllib.parse.quote_plus(t) for t in percent_texts] + [
        '%2541', '%25%41', '%25%25', '%2525', '%25%2541', '%%2541', '%25%C3%A9', '%25%', '%25%4']
    rows = []
    for text in protected_inputs:
        rows.append(('0', u16(text), u16(urllib.parse.unquote(text, errors='latin1byte'))))
        rows.append(('1', u16(text), u16(urllib.parse.unquote_plus(text, errors='latin1byte'))))
    write(folder, 'url_decode_protected.txt', rows)


if __name__ == '__main__':
    main(sys.argv[1])
