#!/usr/bin/env python3
"""Writes the ZIP archives of the plug-in package tests with Python's zipfile module.

Usage: gen_packages.py OUTPUT_FOLDER

Well-formed archives:
    package-files.zip     readme.txt, Sub/ (a folder entry), Sub/inner.txt, data.bin (200 KB
                          deflated, crossing many buffers) and stored.txt (stored)
    package-utf8.zip      one file with a non-ASCII name (UTF-8 flag set)
    package-skin-qzs.zip, package-skin-qzms.zip, package-skin-qzfs.zip, package-skin-none.zip:
                          main.xml with the root QZS, QZMS, QZFS or Other, and skin.txt
Hostile archives (one bad name each, after a good entry, so that a reader that writes as
it goes would leave the good file behind):
    package-evil-parent.zip     "../evil.txt"
    package-evil-nested.zip     "Sub/../../evil.txt"
    package-evil-backslash.zip  "..\\evil.txt"
    package-evil-absolute.zip   "/evil.txt"
    package-evil-drive.zip      "C:/evil.txt"
    package-evil-unc.zip        "//server/share/evil.txt"
    package-evil-device.zip     "Sub/CON.txt"
    package-evil-stream.zip     "good.txt:evil"
    package-evil-dots.zip       "..."
Broken archives:
    package-badcrc.zip     data.bin's CRC-32 changed in both headers
    package-truncated.zip  the well-formed archive cut in half (no central directory)
    package-encrypted.zip  an entry with the encryption flag set
"""

import os
import random
import struct
import sys
import zipfile


def data_bytes():
    rng = random.Random(7)
    text = b"".join(b"line %d of the package data\n" % i for i in range(3000))
    return text + bytes(rng.getrandbits(8) for _ in range(100000)) + b"x" * 20000


def write_zip(path, entries):
    """entries: (name, bytes or None for a folder, compression)"""
    with zipfile.ZipFile(path, "w") as archive:
        for name, data, compression in entries:
            info = zipfile.ZipInfo(name)
            info.compress_type = compression
            if data is None:
                info.external_attr = 0x10
                archive.writestr(info, b"")
            else:
                archive.writestr(info, data)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    D = zipfile.ZIP_DEFLATED
    S = zipfile.ZIP_STORED
    data = data_bytes()
    with open(os.path.join(out, "package-data.bin"), "wb") as f:
        f.write(data)
    files = os.path.join(out, "package-files.zip")
    write_zip(files, [
        ("readme.txt", b"readme of the package\r\n", D),
        ("Sub/", None, S),
        ("Sub/inner.txt", b"inner file\r\n", D),
        ("data.bin", data, D),
        ("stored.txt", b"stored, not deflated\r\n", S),
    ])
    write_zip(os.path.join(out, "package-utf8.zip"), [("Gr\u00fc\u00dfe.txt", b"hello\r\n", D)])
    for kind, root in (("qzs", "QZS"), ("qzms", "QZMS"), ("qzfs", "QZFS"), ("none", "Other")):
        write_zip(os.path.join(out, "package-skin-%s.zip" % kind), [
            ("main.xml", ("<%s version=\"1.0\"><Name>Test</Name></%s>" % (root, root)).encode(), D),
            ("skin.txt", b"skin picture\r\n", D),
        ])
    evil = {
        "parent": "../evil.txt",
        "nested": "Sub/../../evil.txt",
        "backslash": "..\\evil.txt",
        "absolute": "/evil.txt",
        "drive": "C:/evil.txt",
        "unc": "//server/share/evil.txt",
        "device": "Sub/CON.txt",
        "stream": "good.txt:evil",
        "dots": "...",
    }
    for kind, name in evil.items():
        write_zip(os.path.join(out, "package-evil-%s.zip" % kind), [
            ("good.txt", b"good\r\n", D),
            (name, b"evil\r\n", D),
        ])

    # The CRC-32 of data.bin changed where both headers keep it.
    raw = bytearray(open(files, "rb").read())
    crc = struct.pack("<I", zipfile.crc32(data) & 0xFFFFFFFF)
    wrong = struct.pack("<I", (zipfile.crc32(data) ^ 0x1) & 0xFFFFFFFF)
    assert raw.count(crc) == 2
    raw = raw.replace(crc, wrong)
    with open(os.path.join(out, "package-badcrc.zip"), "wb") as f:
        f.write(raw)
    whole = open(files, "rb").read()
    with open(os.path.join(out, "package-truncated.zip"), "wb") as f:
        f.write(whole[: len(whole) // 2])
    # The general-purpose flag's encryption bit set in the central directory entry.
    enc = bytearray(open(os.path.join(out, "package-utf8.zip"), "rb").read())
    at = enc.find(b"PK\x01\x02")
    flags = struct.unpack_from("<H", enc, at + 8)[0] | 1
    struct.pack_into("<H", enc, at + 8, flags)
    with open(os.path.join(out, "package-encrypted.zip"), "wb") as f:
        f.write(enc)


if __name__ == "__main__":
    main()
