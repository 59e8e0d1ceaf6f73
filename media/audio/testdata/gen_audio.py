#!/usr/bin/env python3
"""Writes the audio files the audio file tests read, with what independent readers make
of them.

Usage: gen_audio.py OUTPUT_FOLDER

Every file is made by sox or libsndfile (sndfile-convert), or derived from one of theirs
by a byte edit stated here (a little-endian AU, a cut or streamed WAV, an extensible or
cut Wave64, tag chunks placed by hand). Beside each, NAME.expected.raw holds its samples
in the WAV layout (little-endian, unsigned 8-bit), decoded natively: integers by sox,
floats by libsndfile (sox keeps samples as 32-bit integers, which would round floats),
32-bit integer AIFF samples converted to float here from sox's integers, mu-law codes as
the file stores them.

audio_fixtures.txt lists one file per line, fields separated by "|":
  name|channels|rate|container bits|frames|expected raw
with the channel count, rate and frame count that soxi reports.

The tag-writing tests start from the files save_*.wav / save_*.aiff (tag chunks placed
before, between and after the samples; ID3 tags rendered by mutagen).
"""

import hashlib
import io
import os
import shutil
import struct
import subprocess
import sys

from mutagen.id3 import ID3, TALB, TIT2, TPE1

FIXTURES = []


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def soxi(path, flag):
    return subprocess.run(["soxi", flag, path], check=True, capture_output=True, text=True).stdout.strip()


def synth(path, rate, channels, seconds, *encoding, file_type=None):
    """One tone per channel, 2 dB under full scale."""
    args = ["sox", "-R", "-n", "-r", str(rate), "-c", str(channels), *encoding]
    if file_type:
        args += ["-t", file_type]
    tones = []
    for channel in range(channels):
        tones += ["sine", str(300 + 170 * channel)]
    args += [path, "synth", str(seconds), *tones, "gain", "-2"]
    run(*args)


def decode_integers(path, raw, bits, input_options=()):
    encoding = ["-e", "unsigned"] if bits == 8 else ["-e", "signed"]
    args = ["sox", "-R", *input_options, path, "-t", "raw", *encoding, "-b", str(bits), "-L", raw]
    run(*args)


def decode_floats(path, raw, bits):
    run("sndfile-convert", "-endian=little", "-float32" if bits == 32 else "-float64", path, raw)


def record(folder, name, bits, expected, channels=None, rate=None, frames=None):
    path = os.path.join(folder, name)
    FIXTURES.append("|".join([
        name,
        str(channels if channels is not None else soxi(path, "-c")),
        str(rate if rate is not None else soxi(path, "-r")),
        str(bits),
        str(frames if frames is not None else soxi(path, "-s")),
        expected,
    ]))


def integer_fixture(folder, name, rate, channels, seconds, bits, *encoding, file_type=None):
    path = os.path.join(folder, name)
    synth(path, rate, channels, seconds, *encoding, file_type=file_type)
    decode_integers(path, path + ".expected.raw", bits)
    record(folder, name, bits, name + ".expected.raw")


def float_fixture(folder, name, rate, channels, seconds, bits, file_type=None):
    path = os.path.join(folder, name)
    synth(path, rate, channels, seconds, "-e", "floating-point", "-b", str(bits), file_type=file_type)
    decode_floats(path, path + ".expected.raw", bits)
    record(folder, name, bits, name + ".expected.raw")


def read_chunks(data, big_endian, start=12):
    """(id, offset of the header, size) of each chunk of a RIFF or IFF file."""
    chunks = []
    position = start
    while position + 8 <= len(data):
        chunk_id = data[position:position + 4]
        size = struct.unpack(">I" if big_endian else "<I", data[position + 4:position + 8])[0]
        chunks.append((chunk_id, position, size))
        position += 8 + size + (size & 1)
    return chunks


def chunk_bytes(chunk_id, payload, big_endian):
    header = chunk_id + struct.pack(">I" if big_endian else "<I", len(payload))
    return header + payload + (b"\0" if len(payload) & 1 else b"")


def mutagen_tag(title, artist, album, padding):
    tags = ID3()
    tags.add(TIT2(encoding=3, text=[title]))
    tags.add(TPE1(encoding=3, text=[artist]))
    tags.add(TALB(encoding=3, text=[album]))
    out = io.BytesIO()
    tags.save(out, v2_version=3, padding=lambda info: padding)
    return out.getvalue()


def rebuild(data, big_endian, order, extra):
    """The file with its chunks in the given order (ids, or names of extra chunks)."""
    form = data[:12]
    chunks = {c[0]: data[c[1]:c[1] + 8 + c[2] + (c[2] & 1)] for c in read_chunks(data, big_endian)}
    chunks.update(extra)
    body = b"".join(chunks[key] for key in order)
    size = struct.pack(">I" if big_endian else "<I", 4 + len(body))
    return form[:4] + size + form[8:12] + body


def make_save_fixtures(folder):
    """Starting files of the tag-writing tests: the same samples with tag chunks in the
    places the rewriting rules treat differently."""
    wav = os.path.join(folder, "save_plain.wav")
    synth(wav, 44100, 2, 0.25, "-b", "16")
    big = os.path.join(folder, "save_large_plain.wav")
    synth(big, 44100, 2, 8, "-b", "16")
    aiff = os.path.join(folder, "save_plain.aiff")
    synth(aiff, 44100, 2, 0.25, "-b", "16")
    big_aiff = os.path.join(folder, "save_large_plain.aiff")
    synth(big_aiff, 44100, 2, 8, "-b", "16")
    uits_text = '<?xml version="1.0" encoding="UTF-8"?><uits:UITS xmlns:uits="http://www.udirector.net/schemas/2009/uits/1.1"><metadata><Nonce>ABC</Nonce></metadata></uits:UITS>'.encode()

    for source, big_endian, prefix, id3_id, extension in (
            (wav, False, "save", b"id3 ", "wav"), (aiff, True, "save", b"ID3 ", "aiff"),
            (big, False, "save_large", b"id3 ", "wav"), (big_aiff, True, "save_large", b"ID3 ", "aiff")):
        data = open(source, "rb").read()
        ids = [c[0] for c in read_chunks(data, big_endian)]
        sound = b"SSND" if big_endian else b"data"
        head = [i for i in ids if i != sound]
        tag = chunk_bytes(id3_id, mutagen_tag("Title", "Artist", "Album", 100), big_endian)
        if big_endian:
            uits = chunk_bytes(b"APPL", b"UITS" + uits_text, True)
        else:
            uits = chunk_bytes(b"UITS", uits_text, False)
        extra = {b"TAG!": tag, b"UIT!": uits, b"JUNK": chunk_bytes(b"JUNK", b"\0" * 27, big_endian)}
        layouts = {
            "id3_before_data": head + [b"TAG!", sound],
            "id3_after_data": head + [sound, b"TAG!"],
            "id3_between": head + [b"TAG!", sound, b"JUNK"],
            "uits_before_id3": head + [sound, b"UIT!", b"TAG!"],
            "uits_middle": head + [b"UIT!", sound, b"JUNK"],
        }
        for layout, order in layouts.items():
            with open(os.path.join(folder, "%s_%s.%s" % (prefix, layout, extension)), "wb") as out:
                out.write(rebuild(data, big_endian, order, extra))


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)

    # WAV: sox writes WAVE_FORMAT_EXTENSIBLE above 16 bits and above 2 channels.
    integer_fixture(folder, "wav_u8.wav", 22050, 1, 0.05, 8, "-b", "8")
    integer_fixture(folder, "wav_s16.wav", 44100, 2, 0.05, 16, "-b", "16")
    integer_fixture(folder, "wav_s24.wav", 48000, 2, 0.05, 24, "-b", "24")
    integer_fixture(folder, "wav_s32.wav", 44100, 2, 0.05, 32, "-e", "signed", "-b", "32")
    integer_fixture(folder, "wav_s24_plain.wav", 44100, 2, 0.05, 24, "-b", "24", file_type="wavpcm")
    integer_fixture(folder, "wav_s24_6ch.wav", 48000, 6, 0.05, 24, "-b", "24")
    float_fixture(folder, "wav_f32.wav", 44100, 2, 0.05, 32)
    float_fixture(folder, "wav_f64.wav", 32000, 1, 0.05, 64)

    # AIFF and AIFC: big-endian samples; 32-bit integers are declared as floats.
    integer_fixture(folder, "aiff_s8.aiff", 22050, 1, 0.05, 8, "-b", "8")
    integer_fixture(folder, "aiff_s16.aiff", 44100, 2, 0.05, 16, "-b", "16")
    integer_fixture(folder, "aiff_s24.aiff", 96000, 2, 0.05, 24, "-b", "24")
    float_fixture(folder, "aifc_f32.aifc", 44100, 2, 0.05, 32, file_type="aifc")
    for name, file_type in (("aiff_s32.aiff", None), ("aifc_s32.aifc", "aifc")):
        path = os.path.join(folder, name)
        synth(path, 44100, 2, 0.05, "-e", "signed", "-b", "32", file_type=file_type)
        decode_integers(path, path + ".int.raw", 32)
        integers = open(path + ".int.raw", "rb").read()
        values = struct.unpack("<%di" % (len(integers) // 4), integers)
        # The float of each integer times 2^-31 (rounded to the nearest float).
        with open(path + ".expected.raw", "wb") as out:
            out.write(struct.pack("<%df" % len(values), *[v * 2.0 ** -31 for v in values]))
        record(folder, name, 32, name + ".expected.raw")

    # AU: big-endian by sox; the little-endian form ("dns.") is made from it here.
    integer_fixture(folder, "au_s8.au", 8000, 1, 0.05, 8, "-e", "signed", "-b", "8")
    integer_fixture(folder, "au_s16.au", 8000, 1, 0.05, 16, "-b", "16")
    integer_fixture(folder, "au_s24.au", 16000, 2, 0.05, 24, "-b", "24")
    integer_fixture(folder, "au_s32.au", 16000, 2, 0.05, 32, "-e", "signed", "-b", "32")
    float_fixture(folder, "au_f32.au", 16000, 2, 0.05, 32)
    float_fixture(folder, "au_f64.au", 16000, 1, 0.05, 64)
    path = os.path.join(folder, "au_ulaw.au")
    synth(path, 8000, 1, 0.05, "-e", "mu-law")
    run("sox", "-R", path, "-t", "ul", path + ".expected.raw")
    record(folder, "au_ulaw.au", 8, "au_ulaw.au.expected.raw")
    for source, name, width in (("au_s16.au", "au_le16.au", 2), ("au_s8.au", "au_le8.au", 1)):
        data = open(os.path.join(folder, source), "rb").read()
        fields = struct.unpack(">6I", data[:24])
        offset = fields[1]
        samples = data[offset:]
        if width == 2:
            samples = b"".join(samples[i:i + 2][::-1] for i in range(0, len(samples) - 1, 2))
        with open(os.path.join(folder, name), "wb") as out:
            out.write(b"dns." + struct.pack("<5I", *fields[1:]) + data[24:offset] + samples)
        shutil.copyfile(os.path.join(folder, source + ".expected.raw"), os.path.join(folder, name + ".expected.raw"))
        record(folder, name, width * 8, name + ".expected.raw", channels=1, rate=8000,
               frames=soxi(os.path.join(folder, source), "-s"))

    # Wave64: sox and libsndfile; an extensible format chunk, a cut file and trailing bytes
    # are made from them.
    integer_fixture(folder, "w64_s16.w64", 48000, 2, 0.05, 16, "-b", "16")
    path = os.path.join(folder, "w64_s24.w64")
    run("sndfile-convert", "-pcm24", os.path.join(folder, "wav_s24.wav"), path)
    decode_integers(path, path + ".expected.raw", 24)
    record(folder, "w64_s24.w64", 24, "w64_s24.w64.expected.raw")
    data = open(os.path.join(folder, "w64_s24.w64"), "rb").read()
    # The format chunk as WAVE_FORMAT_EXTENSIBLE: 40 bytes of data, PCM sub-format.
    fmt = data[40:40 + 40]
    fmt_data = fmt[24:40]
    tag, channels, rate, avg, align, bits = struct.unpack("<HHIIHH", fmt_data)
    sub_format = bytes.fromhex("0100000000001000800000aa00389b71")
    ext = struct.pack("<HHIIHHHHI", 0xFFFE, channels, rate, avg, align, bits, 22, 24, 3) + sub_format
    ext_chunk = fmt[:16] + struct.pack("<Q", 24 + len(ext)) + ext
    rest = data[80:]
    body = data[24:40] + ext_chunk + rest
    with open(os.path.join(folder, "w64_ext.w64"), "wb") as out:
        out.write(data[:16] + struct.pack("<Q", 24 + len(body)) + body)
    shutil.copyfile(path + ".expected.raw", os.path.join(folder, "w64_ext.w64.expected.raw"))
    record(folder, "w64_ext.w64", 24, "w64_ext.w64.expected.raw", channels=2, rate=48000,
           frames=soxi(path, "-s"))

    # Cut and streamed files: the samples present are read.
    data = open(os.path.join(folder, "wav_s16.wav"), "rb").read()
    expected = open(os.path.join(folder, "wav_s16.wav.expected.raw"), "rb").read()
    data_offset = data.find(b"data") + 8
    cut = data[:data_offset + 1000 * 4 + 2]  # 1000 frames and half of the next one
    with open(os.path.join(folder, "wav_cut.wav"), "wb") as out:
        out.write(cut)
    # Whole frames only, as sox and libsndfile read the file: the half frame is no sample.
    with open(os.path.join(folder, "wav_cut.wav.expected.raw"), "wb") as out:
        out.write(expected[:1000 * 4])
    record(folder, "wav_cut.wav", 16, "wav_cut.wav.expected.raw", channels=2, rate=44100, frames=1000)
    streamed = bytearray(data)
    streamed[4:8] = b"\xff\xff\xff\xff"
    streamed[data_offset - 4:data_offset] = b"\xff\xff\xff\xff"
    with open(os.path.join(folder, "wav_streamed.wav"), "wb") as out:
        out.write(streamed)
    shutil.copyfile(os.path.join(folder, "wav_s16.wav.expected.raw"), os.path.join(folder, "wav_streamed.wav.expected.raw"))
    record(folder, "wav_streamed.wav", 16, "wav_streamed.wav.expected.raw", channels=2, rate=44100,
           frames=len(expected) // 4)
    data = open(os.path.join(folder, "w64_s16.w64"), "rb").read()
    expected = open(os.path.join(folder, "w64_s16.w64.expected.raw"), "rb").read()
    with open(os.path.join(folder, "w64_cut.w64"), "wb") as out:
        out.write(data[:len(data) - 4 * 500])
    with open(os.path.join(folder, "w64_cut.w64.expected.raw"), "wb") as out:
        out.write(expected[:len(expected) - 4 * 500])
    record(folder, "w64_cut.w64", 16, "w64_cut.w64.expected.raw", channels=2, rate=48000,
           frames=len(expected) // 4 - 500)
    with open(os.path.join(folder, "w64_trailing.w64"), "wb") as out:
        out.write(data + b"\0" * 24)
    shutil.copyfile(os.path.join(folder, "w64_s16.w64.expected.raw"), os.path.join(folder, "w64_trailing.w64.expected.raw"))
    record(folder, "w64_trailing.w64", 16, "w64_trailing.w64.expected.raw", channels=2, rate=48000,
           frames=len(expected) // 4)

    # Raw big-endian 16-bit PCM (L16).
    path = os.path.join(folder, "raw_s16.l16")
    synth(path, 48000, 2, 0.05, "-e", "signed", "-b", "16", "-B", file_type="raw")
    decode_integers(path, path + ".expected.raw", 16,
                    input_options=("-t", "raw", "-r", "48000", "-c", "2", "-e", "signed", "-b", "16", "-B"))
    record(folder, "raw_s16.l16", 16, "raw_s16.l16.expected.raw", channels=2, rate=48000,
           frames=os.path.getsize(path) // 4)

    # Sources of the encoding tests: blocks of a quarter second, at least 1024 frames.
    integer_fixture(folder, "feed_44100.wav", 44100, 2, 1.0, 16, "-b", "16")
    integer_fixture(folder, "feed_8000.wav", 8000, 1, 0.6, 16, "-b", "16")
    integer_fixture(folder, "feed_4000.wav", 4000, 1, 0.5, 8, "-b", "8")

    make_save_fixtures(folder)
    # The sample bytes of the plug-in's files (the UITS media hash covers them): the
    # "data" chunk's data, or the SSND chunk's after its offset and block size fields.
    with open(os.path.join(folder, "uits_media.txt"), "w") as out:
        for name, big_endian, sound, skip in (("save_plain.wav", False, b"data", 0), ("save_plain.aiff", True, b"SSND", 8)):
            data = open(os.path.join(folder, name), "rb").read()
            for chunk_id, offset, size in read_chunks(data, big_endian):
                if chunk_id == sound:
                    start, end = offset + 8 + skip, offset + 8 + size
                    out.write("%s|%d-%d|%s\n" % (name, start, end, hashlib.sha256(data[start:end]).hexdigest()))
    with open(os.path.join(folder, "audio_fixtures.txt"), "w") as out:
        out.write("\n".join(FIXTURES) + "\n")


if __name__ == "__main__":
    main()
