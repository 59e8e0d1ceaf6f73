#!/usr/bin/env python3
"""The long files of the plug-in's benchmarks (benchmark builds only).

    make_bench_files.py OUTPUT_FOLDER

long_320.mp3 and long_v0.mp3: 60 minutes each, lame at 320 kbps CBR and at -V 0, made
from one minute of sox audio whose frames (without the Xing frame) are repeated 60
times; each minute starts with an empty bit reservoir, so the stream stays valid. The
files carry no Xing tag: the scanner counts and indexes their frames as a seek needs.
"""
import os
import subprocess
import sys
import tempfile

OUT = sys.argv[1]
WORK = tempfile.mkdtemp(prefix="ov-mp3-bench-")


def first_frame_length(data):
    b2 = data[2]
    rates = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320]
    return 144 * rates[b2 >> 4] * 1000 // [44100, 48000, 32000][(b2 >> 2) & 3] + ((b2 >> 1) & 1)


def main():
    os.makedirs(OUT, exist_ok=True)
    wav = os.path.join(WORK, "minute.wav")
    subprocess.run(["sox", "-r", "44100", "-c", "2", "-n", "-b", "16", wav, "synth", "60",
                    "sine", "220-880", "pinknoise", "tremolo", "5", "60", "vol", "0.4"], check=True)
    for name, arguments in (("long_320", ["-b", "320"]), ("long_v0", ["-V", "0"])):
        mp3 = os.path.join(WORK, name + ".mp3")
        subprocess.run(["lame", "--quiet", "--noreplaygain", *arguments, wav, mp3], check=True)
        with open(mp3, "rb") as f:
            data = f.read()
        frames = data[first_frame_length(data):]
        with open(os.path.join(OUT, name + ".mp3"), "wb") as f:
            for _ in range(60):
                f.write(frames)


if __name__ == "__main__":
    main()
