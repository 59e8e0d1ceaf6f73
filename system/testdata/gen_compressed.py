#!/usr/bin/env python3
"""Writes compressed files made by Python's gzip and zlib modules, and the plain bytes
they hold, for the decompressor tests.

Usage: gen_compressed.py OUTPUT_FOLDER

The folder receives decompress-plain.bin (about 300 KB: text, then random bytes, then a
long run, so that decoding crosses many buffer sizes) and these codings of it:
    decompress-plain.gz          one gzip member (with a file name in its header)
    decompress-plain.zlib        a zlib stream
    decompress-plain.deflate     raw deflate
    decompress-members.gz        two gzip members, the plain bytes split between them
    decompress-extra.gz          a gzip header with FEXTRA, FNAME, FCOMMENT and FHCRC
    decompress-trailing.gz       a gzip member followed by bytes that start no member
and these broken ones:
    decompress-truncated.gz      the gzip member cut in the middle of its data
    decompress-notrailer.gz      the gzip member without its 8-byte trailer
    decompress-badcrc.gz         the gzip member with its CRC-32 changed
    decompress-truncated.zlib    the zlib stream without its Adler-32
    decompress-empty.gz          gzip of no bytes (valid)
    decompress-small.txt, decompress-small.gz, decompress-small.zlib and
                                 decompress-small.deflate: a short text, its gzip member,
                                 its zlib stream (the inputs of the mutation sweep) and
                                 its raw deflate
    decompress-text.utf16        a text with non-ASCII and non-BMP characters, as
                                 UTF-16LE code units; decompress-text.gz and
                                 decompress-text.zlib: its UTF-8 bytes coded
"""

import gzip
import os
import random
import struct
import sys
import zlib


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def gzip_member(data, name=b"plain.bin"):
    # Python's gzip writes the file name given to GzipFile into the header.
    import io

    buffer = io.BytesIO()
    with gzip.GzipFile(filename=name.decode(), mode="wb", fileobj=buffer, mtime=1700000000) as f:
        f.write(data)
    return buffer.getvalue()


def gzip_with_all_header_fields(data):
    flags = 0x02 | 0x04 | 0x08 | 0x10  # FHCRC, FEXTRA, FNAME, FCOMMENT
    header = b"\x1f\x8b\x08" + bytes([flags]) + struct.pack("<I", 1700000000) + b"\x00\xff"
    extra = b"AB" + struct.pack("<H", 4) + b"xyzw"
    header += struct.pack("<H", len(extra)) + extra
    header += b"name.bin\x00" + b"a comment\x00"
    header += struct.pack("<H", zlib.crc32(header) & 0xFFFF)
    compressor = zlib.compressobj(9, zlib.DEFLATED, -15)
    body = compressor.compress(data) + compressor.flush()
    trailer = struct.pack("<II", zlib.crc32(data) & 0xFFFFFFFF, len(data) & 0xFFFFFFFF)
    # Checked by Python's own reader, so the fixture is valid by an independent judge.
    assert gzip.decompress(header + body + trailer) == data
    return header + body + trailer


def raw_deflate(data):
    compressor = zlib.compressobj(6, zlib.DEFLATED, -15)
    return compressor.compress(data) + compressor.flush()


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(1952)
    text = b"".join(b"line %d of the plain text, repeated often enough to compress\n" % i for i in range(2000))
    noise = bytes(rng.getrandbits(8) for _ in range(120000))
    plain = text + noise + b"\x00" * 60000 + b"end"
    write(folder, "decompress-plain.bin", plain)

    member = gzip_member(plain)
    write(folder, "decompress-plain.gz", member)
    write(folder, "decompress-plain.zlib", zlib.compress(plain, 9))
    write(folder, "decompress-plain.deflate", raw_deflate(plain))
    half = len(plain) // 2
    write(folder, "decompress-members.gz", gzip_member(plain[:half]) + gzip_member(plain[half:]))
    write(folder, "decompress-extra.gz", gzip_with_all_header_fields(plain))
    write(folder, "decompress-trailing.gz", member + b"trailing bytes, no gzip member")

    write(folder, "decompress-truncated.gz", member[: len(member) // 2])
    write(folder, "decompress-notrailer.gz", member[:-8])
    bad = bytearray(member)
    bad[-8] ^= 0x01
    write(folder, "decompress-badcrc.gz", bytes(bad))
    write(folder, "decompress-truncated.zlib", zlib.compress(plain, 9)[:-4])
    write(folder, "decompress-empty.gz", gzip_member(b""))

    small = b"The quick brown fox jumps over the lazy dog. " * 6
    write(folder, "decompress-small.txt", small)
    write(folder, "decompress-small.gz", gzip_member(small, b"s"))
    write(folder, "decompress-small.zlib", zlib.compress(small, 9))
    write(folder, "decompress-small.deflate", raw_deflate(small))

    text = "".join("Zeile %d: Grüße, 中文, \U0001F3B5 and a tab\t\r\n" % i for i in range(300))
    write(folder, "decompress-text.utf16", text.encode("utf-16-le"))
    write(folder, "decompress-text.gz", gzip_member(text.encode("utf-8"), b"t"))
    write(folder, "decompress-text.zlib", zlib.compress(text.encode("utf-8"), 6))


if __name__ == "__main__":
    main()
