#!/usr/bin/env python3
"""MP3 fixtures of the plug-in tests and what independent tools read from them.

    gen_mp3_fixtures.py OUTPUT_FOLDER

Every fixture is a sox waveform of a known length N (samples per channel) encoded with
lame, then wrapped: ID3v2, ID3v1 and APE tags written with mutagen, leading junk, two
ID3v2 tags in a row, zero padding, a RIFF wrapper, a Lyrics3v2 block and an appended
ID3v2 tag with a footer; a Xing tag whose flags leave the table of contents out; an
iTunes-gapless file (encoder "iTun", no LAME delay or padding, the values in the
"iTunSMPB" comment, written with mutagen); Layer II streams made by twolame (MPEG-1 with
padded frames, MPEG-2 mono with CRC words, MPEG-1 VBR, and a mono stream of silence with
one impulse: "impulse_in" its input sample, "impulse_out" where mpg123's decode has its
peak); mono MPEG-2.5 streams whose frames are too small for lame to put an Info frame in
front (8 kbps at 8 kHz, 16 kbps at 11.025 kHz); a stream cut out of the middle of a file,
whose first frame's bit reservoir is missing; lame streams cut short as a broken
download is ("cut": fewer frames than the Info tag counts, one ending inside a frame,
one after a whole frame, four inside their last frame with nothing, an ID3v1 tag, an
APE tag and both behind), of which mpg123 keeps the end, since the padding went with
the lost frames; a layer 1 stream. For each one:

    NAME.mp3        the file
    NAME.f32        what mpg123 decodes natively with its gapless trimming, 32-bit
                    float samples interleaved by channel
and one line per fixture in expect.json: N, format, delay and padding as mutagen reads
the LAME tag, the Xing frame count, where the audio begins and ends (known from how the
file was put together), the tags as mutagen reads them back (the ID3v1 tag's fields where
the file has no ID3v2 tag). A Layer II stream and a stream of small frames carry no
LAME tag, so mpg123 trims nothing from them ("untrimmed"): its NAME.f32 holds every sample
of every frame, "frames" and "samples" are counted from that decode and "vbr" says that
its frames have more than one bit rate (so also for the
cut stream, whose first frame the plug-in's decoder refuses: "first_frame_fails").
"""
import io
import json
import os
import random
import struct
import subprocess
import sys
import tempfile
import wave

from mutagen.apev2 import APEv2
from mutagen.id3 import APIC, COMM, ID3, PRIV, TALB, TCON, TDRC, TIT2, TPE1, TRCK, ParseID3v1
from mutagen.mp3 import MP3
from mutagen.mp3._util import XingHeader

OUT = sys.argv[1]
WORK = tempfile.mkdtemp(prefix="ov-mp3-")

BITRATES = {
    (1, 3): [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320],
    (1, 2): [0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384],
    (1, 1): [0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448],
    (2, 3): [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160],
    (2, 2): [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160],
    (2, 1): [0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256],
}
RATES = {10: [44100, 48000, 32000], 20: [22050, 24000, 16000], 25: [11025, 12000, 8000]}


def run(*command, **kw):
    subprocess.run(command, check=True, **kw)


def header_at(data, at):
    """(version code, layer, rate, bit rate, frame bytes, channels, crc) of the frame at at."""
    b1, b2, b3 = data[at + 1], data[at + 2], data[at + 3]
    version = {0: 25, 2: 20, 3: 10}[(b1 >> 3) & 3]
    layer = {1: 3, 2: 2, 3: 1}[(b1 >> 1) & 3]
    rate = RATES[version][(b2 >> 2) & 3]
    kbps = BITRATES[(1 if version == 10 else 2, layer)][b2 >> 4]
    padding = (b2 >> 1) & 1
    if layer == 1:
        length = (12 * kbps * 1000 // rate + padding) * 4
    else:
        spf = 1152 if (layer == 2 or version == 10) else 576
        length = spf // 8 * kbps * 1000 // rate + padding
    return version, layer, rate, kbps, length, 1 if (b3 >> 6) == 3 else 2, not (b1 & 1)


def xing_offset(version, channels, crc):
    """Where a Xing or Info tag begins in its frame: behind the header and the side
    information. Encoders put it there whether or not the frame has a CRC word (which
    then takes the first two bytes of the side information), and readers look there."""
    side = (32 if channels == 2 else 17) if version == 10 else (17 if channels == 2 else 9)
    return 4 + side


def waveform(name, n, rate, channels, tones, tremolo):
    """A sox waveform of n samples: one sine per channel at the given frequencies, with
    tremolo (speed, depth); its path."""
    wav = os.path.join(WORK, name + ".wav")
    synth = ["sine", "%d" % tones[0]] + (["sine", "%d" % tones[1]] if channels == 2 else [])
    run("sox", "-R", "-r", str(rate), "-c", str(channels), "-n", "-b", "16", wav,
        "synth", "%ds" % n, *synth, "tremolo", *tremolo, "vol", "0.6")
    return wav


def encode(name, n, rate, channels, lame_args):
    wav = waveform(name, n, rate, channels, (rate // 100 + 220, rate // 70 + 330), ("3", "40"))
    mp3 = os.path.join(WORK, name + ".lame.mp3")
    run("lame", "--quiet", "--noreplaygain", *lame_args, wav, mp3)
    with open(mp3, "rb") as f:
        return f.read()


def decode_native(path):
    """mpg123's gapless decode as 32-bit floats."""
    return subprocess.run(["mpg123", "-q", "-e", "f32", "-s", path], check=True, capture_output=True).stdout


def lame_values(path, at):
    """(delay, padding, Xing frames, tag kind, tag frame length) as mutagen's Xing and LAME
    reader reads the frame at at, the first frame of the audio."""
    with open(path, "rb") as f:
        data = f.read()
    version, layer, rate, kbps, length, channels, crc = header_at(data, at)
    offset = at + xing_offset(version, channels, crc)
    if data[offset:offset + 4] not in (b"Xing", b"Info"):
        return 0, 0, -1, None, length
    xing = XingHeader(io.BytesIO(data[offset:offset + 400]))
    lame = xing.lame_header
    delay = lame.encoder_delay_start if lame else 0
    padding = lame.encoder_padding_end if lame else 0
    return delay, padding, xing.frames, data[offset:offset + 4].decode(), length


FIXTURES = {}


def save(name, data, n, source_name=None, **facts):
    path = os.path.join(OUT, name + ".mp3")
    with open(path, "wb") as f:
        f.write(data)
    FIXTURES[name] = dict(file=name + ".mp3", samples=n, pcm=(source_name or name) + ".f32", **facts)
    return path


def base_facts(data):
    version, layer, rate, kbps, length, channels, crc = header_at(data, 0)
    return dict(version=version, layer=layer, rate=rate, channels=channels)


def finish(name, path, prefix_bytes, suffix_bytes, **extra):
    """Fills in the values read natively from the finished file: prefix_bytes stand in
    front of the encoder's first frame, suffix_bytes behind its last."""
    facts = FIXTURES[name]
    delay, padding, frames, kind, tag_length = lame_values(path, prefix_bytes)
    size = os.path.getsize(path)
    facts.update(delay=delay, padding=padding, xing_frames=frames, xing=kind,
                 tag_frame=prefix_bytes if kind else -1, audio_start=prefix_bytes + (tag_length if kind else 0),
                 audio_end=size - suffix_bytes, size=size, **extra)


def plain(name, n, rate, channels, lame_args):
    data = encode(name, n, rate, channels, lame_args)
    path = save(name, data, n, **base_facts(data))
    with open(os.path.join(OUT, name + ".f32"), "wb") as f:
        f.write(decode_native(path))
    finish(name, path, 0, 0, id3v1=False, id3v2=False)
    return data


def untrimmed(name, data, channels, samples_per_frame):
    """Saves a stream without a LAME tag with its native decode, which mpg123 does not
    trim ("untrimmed"): "frames" and "samples" are counted from that decode, "vbr" says
    that its frames have more than one bit rate, "bitrate" is mutagen's for one rate."""
    path = save(name, data, 0, **base_facts(data))
    pcm = decode_native(path)
    with open(os.path.join(OUT, name + ".f32"), "wb") as f:
        f.write(pcm)
    finish(name, path, 0, 0, id3v1=False, id3v2=False)
    assert FIXTURES[name]["xing"] is None, name
    info = MP3(path).info
    decoded = len(pcm) // 4 // channels
    assert decoded % samples_per_frame == 0, decoded
    rates = set()
    at = 0
    while at + 4 <= len(data):
        version, layer, rate, kbps, length, channels, crc = header_at(data, at)
        rates.add(kbps)
        at += length
    FIXTURES[name].update(samples=decoded, frames=decoded // samples_per_frame, untrimmed=True, vbr=len(rates) > 1,
                          bitrate=info.bitrate // 1000 if len(rates) == 1 else 0, crc=bool(info.protected))


def layer2(name, n, rate, channels, twolame_args):
    """A Layer II stream encoded by twolame from a sox waveform of n samples."""
    wav = waveform(name, n, rate, channels, (rate // 90 + 200, rate // 60 + 310), ("5", "30"))
    mp2 = os.path.join(WORK, name + ".mp2")
    run("twolame", "--quiet", *twolame_args, wav, mp2)
    with open(mp2, "rb") as f:
        untrimmed(name, f.read(), channels, 1152)


def layer2_impulse(name, n, rate, at, twolame_args):
    """A mono Layer II stream by twolame of n samples of silence with one impulse at
    sample at: where mpg123 puts its peak shows how far the stream's delay moves it."""
    wav = os.path.join(WORK, name + ".wav")
    with wave.open(wav, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(rate)
        f.writeframes(b"".join(struct.pack("<h", 30000 if i == at else 0) for i in range(n)))
    mp2 = os.path.join(WORK, name + ".mp2")
    run("twolame", "--quiet", *twolame_args, wav, mp2)
    with open(mp2, "rb") as f:
        untrimmed(name, f.read(), 1, 1152)
    with open(os.path.join(OUT, name + ".f32"), "rb") as f:
        pcm = f.read()
    samples = [abs(value) for (value,) in struct.iter_unpack("<f", pcm)]
    peak = max(range(len(samples)), key=samples.__getitem__)
    assert peak >= at, (name, peak)
    FIXTURES[name].update(impulse_in=at, impulse_out=peak)


def small_frames(name, n, rate, kbps):
    """Mono MPEG-2.5 Layer III by lame at a bit rate whose frames are too small for an
    Info frame: lame writes none, so the stream carries no LAME values either."""
    untrimmed(name, encode(name, n, rate, 1, ["-b", str(kbps), "-m", "m"]), 1, 576)


def cut_stream(data, skip):
    """The stream from the first frame after skip frames (behind the Xing frame) whose
    main data begins in the frame before it, as a stream joined mid-way begins."""
    at = header_at(data, 0)[4]
    frame = 0
    while True:
        version, layer, rate, kbps, length, channels, crc = header_at(data, at)
        side = at + 4 + (2 if crc else 0)
        main_data_begin = (data[side] << 1 | data[side + 1] >> 7) if version == 10 else data[side]
        if frame >= skip and main_data_begin > 0:
            return data[at:]
        at += length
        frame += 1


def cut_short(name, data, whole, extra, tagger=None, id3v1=False):
    """A lame stream (44.1 kHz stereo) cut short: the Info frame, whole audio frames and
    extra bytes of the next frame (negative: all of it but -extra bytes), then the end
    tags tagger writes (id3v1: the file ends with an ID3v1 tag). "samples" is what mpg123
    decodes of the audio, "frames" the whole frames. The reference is mpg123's decode of
    the file before the tags were written: given the tagged file, mpg123 too takes the
    tag's bytes for the rest of a frame they complete."""
    at = header_at(data, 0)[4]
    for _ in range(whole):
        at += header_at(data, at)[4]
    if extra < 0:
        extra += header_at(data, at)[4]
    assert at + extra < len(data), name
    path = save(name, data[:at + extra], 0, **base_facts(data))
    pcm = decode_native(path)
    if tagger:
        tagger(path)
    with open(os.path.join(OUT, name + ".f32"), "wb") as f:
        f.write(pcm)
    finish(name, path, 0, os.path.getsize(path) - (at + extra), id3v1=id3v1, id3v2=False)
    assert FIXTURES[name]["xing_frames"] > whole, name
    FIXTURES[name].update(samples=len(pcm) // 8, frames=whole, cut=True)


def tag_values(path):
    tags = ID3(path)
    values = {}
    for field, frame in (("Name", "TIT2"), ("Artist", "TPE1"), ("Album", "TALB"), ("Track #", "TRCK")):
        if frame in tags:
            values[field] = str(tags[frame].text[0])
    return values


def id3v1_values(data):
    """The ID3v1 tag that ends data as mutagen reads it, by the tag library's field names."""
    frames = ParseID3v1(data[-128:])
    values = {}
    for field, frame in (("Name", "TIT2"), ("Artist", "TPE1"), ("Album", "TALB"), ("Year", "TDRC"),
                         ("Track #", "TRCK")):
        if frame in frames:
            values[field] = str(frames[frame].text[0])
    if "TCON" in frames:
        values["Genre"] = frames["TCON"].genres[0]
    return values


def write_id3v2(path, title, v1=0, date="2021"):
    tags = ID3()
    tags.add(TIT2(encoding=3, text=[title]))
    tags.add(TPE1(encoding=3, text=["Ørvane Ensemble"]))
    tags.add(TALB(encoding=1, text=["Gapless Tests"]))
    tags.add(TRCK(encoding=0, text=["7/12"]))
    tags.add(TDRC(encoding=0, text=[date]))
    tags.add(TCON(encoding=0, text=["Jazz"]))
    tags.add(COMM(encoding=3, lang="eng", desc="", text=["made by gen_mp3_fixtures"]))
    tags.add(APIC(encoding=0, mime="image/png", type=3, desc="cover", data=PNG))
    tags.save(path, v1=v1, v2_version=4)


# A 1x1 PNG: the picture of the tagged fixtures.
PNG = bytes.fromhex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c4890000000d"
                    "49444154789c6360f8cfc0f01f0005000201a3c0d8ab0000000049454e44ae426082")


def variant(name, base_name, base, n, prefix=b"", suffix=b"", tagger=None, **extra):
    """base with prefix and suffix bytes around it, then tags written by tagger."""
    path = save(name, prefix + base + suffix, n, source_name=base_name, **base_facts(base))
    before = os.path.getsize(path)
    if tagger:
        tagger(path)
    with open(path, "rb") as f:
        data = f.read()
    # Tags mutagen appends go after the suffix; ID3v2 tags it writes go in front.
    front = data.find(base)
    tail = len(data) - front - len(base)
    finish(name, path, front, tail, **extra)
    if FIXTURES[name].get("id3v2"):
        FIXTURES[name]["tags"] = tag_values(path)
    elif FIXTURES[name].get("id3v1"):
        FIXTURES[name]["tags"] = id3v1_values(data)
    return data


def id3v2_bytes(title):
    path = os.path.join(WORK, "tag.mp3")
    with open(path, "wb") as f:
        f.write(b"")
    tags = ID3()
    tags.add(TIT2(encoding=3, text=[title]))
    tags.save(path, v2_version=3, padding=lambda info: 100)
    with open(path, "rb") as f:
        return f.read()


def appended_id3v2(title):
    """An ID3v2.4 tag with a footer, as it stands after the audio."""
    body = b"TIT2" + struct.pack(">I", len(title) + 1) + b"\0\0" + b"\3" + title.encode()

    def synchsafe(value):
        return bytes([(value >> 21) & 0x7F, (value >> 14) & 0x7F, (value >> 7) & 0x7F, value & 0x7F])
    size = synchsafe(len(body))
    return b"ID3\4\0\x10" + size + body + b"3DI\4\0\x10" + size


def lyrics3v2():
    field = b"LYR" + b"%05d" % 11 + b"[00:01]Hey!"
    block = b"LYRICSBEGIN" + b"IND00003" + b"110" + field
    return block + b"%06d" % len(block) + b"LYRICS200"


def without_toc(data):
    """The Xing tag rewritten with flags 0x0B (no table of contents): the LAME part moves
    up by 100 bytes; the frame keeps its length and the tag's CRC is made again."""
    version, layer, rate, kbps, length, channels, crc = header_at(data, 0)
    offset = xing_offset(version, channels, crc)
    frame = bytearray(data[:length])
    flags = struct.unpack(">I", frame[offset + 4:offset + 8])[0]
    assert flags & 0x0F == 0x0F, flags
    head = frame[offset:offset + 16]  # name, flags, frames, bytes
    lame = frame[offset + 120:offset + 156]
    rest = bytes(frame[:offset]) + bytes(head) + frame[offset + 116:offset + 120] + bytes(lame)
    rebuilt = bytearray(rest + bytes(length - len(rest)))
    rebuilt[offset + 4:offset + 8] = struct.pack(">I", 0x0B)
    # The LAME tag's CRC-16 (polynomial 0x8005, reflected) over the frame's first 190 bytes
    # of the tag's frame (counted from the frame start), stored at the LAME part's end.
    lame_at = offset + 16 + 4
    crc_at = lame_at + 34
    value = 0
    for byte in rebuilt[:crc_at]:
        value ^= byte
        for _ in range(8):
            value = (value >> 1) ^ 0xA001 if value & 1 else value >> 1
    rebuilt[crc_at:crc_at + 2] = struct.pack(">H", value)
    return bytes(rebuilt) + data[length:]


def itunes(data, n):
    """The LAME tag's encoder field set to "iTun" and its delay and padding zeroed."""
    version, layer, rate, kbps, length, channels, crc = header_at(data, 0)
    offset = xing_offset(version, channels, crc)
    frame = bytearray(data)
    frame[offset + 120:offset + 124] = b"iTun"
    delay = (frame[offset + 141] << 4) | (frame[offset + 142] >> 4)
    padding = ((frame[offset + 142] & 0x0F) << 8) | frame[offset + 143]
    frame[offset + 141:offset + 144] = b"\0\0\0"
    return bytes(frame), delay, padding


def layer1_stream(frames):
    """Silent MPEG-1 Layer I frames at 44.1 kHz, 128 kbps, stereo: all-zero bodies."""
    header = bytes([0xFF, 0xFF, 0x40, 0x00])  # no CRC, 128 kbps, 44100, no padding, stereo
    length = (12 * 128000 // 44100) * 4
    return (header + bytes(length - 4)) * frames


def main():
    os.makedirs(OUT, exist_ok=True)
    n = 100003
    cbr = plain("cbr128_44k_stereo", n, 44100, 2, ["-b", "128"])
    vbr = plain("vbr_v2_44k_stereo", n, 44100, 2, ["-V", "2"])
    plain("cbr64_48k_mono", 96001, 48000, 1, ["-b", "64", "-m", "m"])
    plain("vbr_v4_32k_stereo", 70001, 32000, 2, ["-V", "4"])
    plain("cbr160_44k_crc", 50001, 44100, 2, ["-b", "160", "-p"])
    plain("mpeg2_cbr64_22k_stereo", 48003, 22050, 2, ["-b", "64"])
    plain("mpeg2_vbr_24k_mono", 80000, 24000, 1, ["-V", "5", "-m", "m"])
    plain("mpeg25_cbr32_11k_mono", 25007, 11025, 1, ["-b", "32", "-m", "m"])
    plain("mpeg25_vbr_8k_stereo", 20011, 8000, 2, ["-V", "6"])
    # Five seconds and under four: files of 5 and 7 KB.
    small_frames("mpeg25_cbr8_8k_mono", 40009, 8000, 8)
    small_frames("mpeg25_cbr16_11k_mono", 40009, 11025, 16)

    base = "cbr128_44k_stereo"
    variant("tag_id3v2", base, cbr, n, tagger=lambda p: write_id3v2(p, "Second Light"), id3v2=True, id3v1=False)
    # Version 2.4 with a recording date of year, month and day.
    variant("tag_id3v2_date", base, cbr, n, tagger=lambda p: write_id3v2(p, "Dated", date="2009-05-01"), id3v2=True,
            id3v1=False)
    variant("tag_id3v1", base, cbr, n, tagger=id3v1_only, id3v2=False, id3v1=True)
    variant("tag_ape", base, cbr, n, tagger=ape, id3v2=False, id3v1=False)
    # mutagen appends the APE tag behind the ID3v1 tag: the file does not end with an
    # ID3v1 tag ("id3v1" says that), but both end tags stand outside the audio.
    variant("tag_all", base, cbr, n, tagger=lambda p: (write_id3v2(p, "All Of Them", v1=2), ape(p)), id3v2=True, id3v1=False)
    variant("junk_lead", base, cbr, n, prefix=random.Random(5).randbytes(3001), id3v2=False, id3v1=False)
    variant("two_id3v2", base, cbr, n, prefix=id3v2_bytes("First") + id3v2_bytes("Second"), id3v2=True, id3v1=False)
    variant("zero_lead", base, cbr, n, prefix=bytes(5000), id3v2=False, id3v1=False)
    variant("end_tags", base, cbr, n, suffix=appended_id3v2("Tail") + lyrics3v2(),
            tagger=raw_id3v1, id3v2=False, id3v1=True)
    variant("xing_no_toc", "vbr_v2_44k_stereo", without_toc(vbr), n, id3v2=False, id3v1=False)

    # The iTunes-gapless file: the audio of the CBR file, the values only in the comment.
    data, delay, padding = itunes(cbr, n)
    path = save("itunes_gapless", data, n, source_name=base, **base_facts(data))
    tags = ID3()
    tags.add(COMM(encoding=0, lang="eng", desc="iTunSMPB",
                  text=[" 00000000 %08X %08X %016X 00000000 00000000" % (delay, padding, n)]))
    tags.save(path, v2_version=3)
    with open(path, "rb") as f:
        front = f.read().find(data[:64])
    finish("itunes_gapless", path, front, 0, id3v2=True, id3v1=False, itunes_delay=delay, itunes_padding=padding)

    layer2("mp2_192_44k_stereo", 100003, 44100, 2, ["-b", "192", "-m", "s", "-d"])
    layer2("mp2_64_24k_mono_crc", 48000, 24000, 1, ["-b", "64", "-m", "m", "-p"])
    layer2("mp2_vbr_48k_stereo", 60000, 48000, 2, ["-v", "-V", "5"])
    layer2_impulse("mp2_impulse_48k_mono", 20000, 48000, 1000, ["-b", "96", "-m", "m"])

    # Joined mid-way: no Xing frame, the first frame's bit reservoir lies in frames that
    # are not there. mpg123 decodes such a frame as silence.
    path = save("cut_stream", cut_stream(cbr, 20), 0, **base_facts(cbr))
    pcm = decode_native(path)
    with open(os.path.join(OUT, "cut_stream.f32"), "wb") as f:
        f.write(pcm)
    finish("cut_stream", path, 0, 0, id3v1=False, id3v2=False)
    FIXTURES["cut_stream"].update(samples=len(pcm) // 8, frames=len(pcm) // 8 // 1152, untrimmed=True,
                                  first_frame_fails=True)

    # Broken downloads of a CBR 192 file of 88 frames: mpg123 trims their delay and
    # keeps every sample their frames decode to after it. Cut 50 bytes before the end of
    # the last frame and tagged afterwards: the end tags (128 bytes of ID3v1, 112 of APE)
    # stand where the rest of that frame would, and are not audio.
    cbr192 = encode("cbr192_44k_stereo", n, 44100, 2, ["-b", "192"])
    cut_short("cut_end_mid_frame", cbr192, 60, 300)
    cut_short("cut_end_frames", cbr192, 87, 0)
    cut_short("cut_last_frame", cbr192, 87, -50)
    cut_short("cut_last_frame_id3v1", cbr192, 87, -50, tagger=id3v1_only, id3v1=True)
    cut_short("cut_last_frame_ape", cbr192, 87, -50, tagger=ape)
    # mutagen appends the APE tag behind the ID3v1 tag, as for tag_all.
    cut_short("cut_last_frame_id3v1_ape", cbr192, 87, -50, tagger=lambda p: (id3v1_only(p), ape(p)))

    save("layer1", layer1_stream(200), 0, source_name="layer1", version=10, layer=1, rate=44100, channels=2)
    FIXTURES["layer1"].update(delay=0, padding=0, xing=None)

    with open(os.path.join(OUT, "expect.json"), "w") as f:
        json.dump(FIXTURES, f, indent=1, sort_keys=True)


def ape(path):
    tags = APEv2()
    tags["Title"] = "APE title"
    tags["Artist"] = "APE artist"
    tags.save(path)


def id3v1_only(path):
    """An ID3v1 tag written by mutagen, without an ID3v2 tag."""
    write_id3v2(path, "Only One", v1=2)
    ID3(path).delete(path, delete_v1=False, delete_v2=True)


def raw_id3v1(path):
    with open(path, "ab") as f:
        f.write(b"TAG" + b"End Tags".ljust(30, b"\0") + b"Someone".ljust(30, b"\0") + bytes(30) + b"1999" +
                bytes(28) + b"\0\x03" + b"\x08")


if __name__ == "__main__":
    main()
