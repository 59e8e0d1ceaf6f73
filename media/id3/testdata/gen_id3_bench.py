#!/usr/bin/env python3
"""Writes the tags the tag benchmarks read and edit: mutagen-written ID3v2.3 and 2.4
tags with about twenty text fields, a comment, a user text and a 300 KB picture.

Usage: gen_id3_bench.py OUTPUT_FOLDER

Writes bench_v23_<n>.tag and bench_v24_<n>.tag (n = 0..3), each the tag's bytes with
2048 bytes of padding, so that an edit of one field fits in place.
"""

import io
import os
import random
import sys

from mutagen.id3 import (APIC, COMM, ID3, TALB, TBPM, TCOM, TCON, TCOP, TDRC, TEXT, TIT1, TIT2, TIT3, TOPE,
                         TPE1, TPE2, TPE3, TPOS, TPUB, TRCK, TSOA, TSOP, TSSE, TXXX, TYER)


def tag_bytes(version, seed):
    rng = random.Random(seed)
    words = ["Night", "Café", "Blue", "Über", "Sommer", "River", "Stone", "Echo", "Light", "Rain"]

    def text(n):
        return " ".join(rng.choice(words) for _ in range(n))

    encoding = 1 if version == 3 else 3
    frames = [
        TIT2(encoding=encoding, text=[text(4)]), TPE1(encoding=encoding, text=[text(2), text(2)]),
        TPE2(encoding=encoding, text=[text(2)]), TALB(encoding=encoding, text=[text(3)]),
        TRCK(encoding=encoding, text=["%d/12" % (seed + 1)]), TPOS(encoding=encoding, text=["1/1"]),
        TCON(encoding=encoding, text=["Rock"]), TCOM(encoding=encoding, text=[text(2)]),
        TPE3(encoding=encoding, text=[text(2)]), TCOP(encoding=encoding, text=["2009 " + text(2)]),
        TSSE(encoding=encoding, text=["LAME 3.99"]), TBPM(encoding=encoding, text=["120"]),
        TEXT(encoding=encoding, text=[text(2)]), TOPE(encoding=encoding, text=[text(2)]),
        TIT3(encoding=encoding, text=[text(3)]), TIT1(encoding=encoding, text=[text(2)]),
        TPUB(encoding=encoding, text=[text(2)]), TSOA(encoding=encoding, text=[text(3)]),
        TSOP(encoding=encoding, text=[text(2)]),
        COMM(encoding=encoding, lang="eng", desc="", text=[text(12)]),
        TXXX(encoding=encoding, desc="OV/Band", text=[text(2)]),
        APIC(encoding=0, mime="image/jpeg", type=3, desc="Cover",
             data=b"\xff\xd8\xff\xe0" + rng.randbytes(300 * 1024) + b"\xff\xd9"),
    ]
    frames.append(TYER(encoding=encoding, text=["2009"]) if version == 3 else TDRC(encoding=encoding, text=["2009-05-01"]))
    tags = ID3()
    for frame in frames:
        tags.add(frame)
    out = io.BytesIO()
    tags.save(out, v2_version=version, v23_sep=None, padding=lambda info: 2048)
    data = out.getvalue()
    size = (data[6] << 21) | (data[7] << 14) | (data[8] << 7) | data[9]
    return data[:10 + size]


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for version in (3, 4):
        for n in range(4):
            with open(os.path.join(folder, "bench_v2%d_%d.tag" % (version, n)), "wb") as out:
                out.write(tag_bytes(version, n * 10 + version))


if __name__ == "__main__":
    main()
