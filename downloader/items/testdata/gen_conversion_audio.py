#!/usr/bin/env python3
"""Deliveries of the conversion tests and what an independent converter makes of them.

Usage: gen_conversion_audio.py OUTPUT_FOLDER

Each source is made with sox (a short tone) and, where named, given an ID3 tag with a
cover picture by mutagen; the test server's store (scenario "convertaudio") delivers them.
Beside each integer source, sox's conversion into the other container
(NAME.oracle.aiff or NAME.oracle.wav: plain PCM, as Python's wave and aifc modules read
it) is what the download items' converted files are compared with natively.
"""

import io
import os
import subprocess
import sys

from mutagen.aiff import AIFF
from mutagen.id3 import APIC, TALB, TCON, TDRC, TIT2, TPE1, TRCK
from mutagen.wave import WAVE

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "testing", "server"))
import ov_test_store  # noqa: E402

# name, sox options of the samples, the tag's title (None: no tag), oracle container
SOURCES = [
    ("conv_s16.wav", ["-r", "44100", "-c", "2", "-b", "16", "-t", "wavpcm"], "Tone", "aiff"),
    ("conv_u8.wav", ["-r", "22050", "-c", "1", "-b", "8", "-e", "unsigned-integer", "-t", "wavpcm"], None, "aiff"),
    ("conv_s24.aiff", ["-r", "48000", "-c", "2", "-b", "24", "-t", "aiff"], "Deep", "wav"),
    ("conv_s16.aiff", ["-r", "32000", "-c", "1", "-b", "16", "-t", "aiff"], None, "wav"),
    ("conv_f32.wav", ["-r", "44100", "-c", "2", "-e", "floating-point", "-b", "32", "-t", "wav"], None, None),
    ("conv.flac", ["-r", "44100", "-c", "2", "-b", "16", "-t", "flac"], None, None),
]

# The tag's texts besides the title, and its picture.
ARTIST = "Conversion Quartet"
ALBUM = "Other Containers"
GENRE = "Test Tones"
YEAR = "2024"
PICTURE = ov_test_store.png_picture(40, 30)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, options, title, oracle in SOURCES:
        path = os.path.join(folder, name)
        subprocess.run(["sox", "-n"] + options + [path, "synth", "0.2", "sine", "300", "vol", "0.5"], check=True)
        if title is not None:
            audio = (AIFF if name.endswith(".aiff") else WAVE)(path)
            audio.add_tags()
            for frame in (TIT2(encoding=3, text=[title]), TPE1(encoding=3, text=[ARTIST]),
                          TALB(encoding=3, text=[ALBUM]), TCON(encoding=3, text=[GENRE]), TRCK(encoding=3, text=["7"]),
                          TDRC(encoding=3, text=[YEAR]),
                          APIC(encoding=3, mime="image/png", type=3, desc="Cover", data=PICTURE)):
                audio.tags.add(frame)
            audio.save()
        if oracle is not None:
            kind = "wavpcm" if oracle == "wav" else "aiff"
            subprocess.run(["sox", path, "-t", kind, path + ".oracle." + oracle], check=True)
    with open(os.path.join(folder, "conv_picture.png"), "wb") as out:
        out.write(PICTURE)


if __name__ == "__main__":
    main()
