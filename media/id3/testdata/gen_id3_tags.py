#!/usr/bin/env python3
"""Writes ID3v2 tags made or read by mutagen, and what mutagen reads from each, for the
tag reader tests.

Usage: gen_id3_tags.py OUTPUT_FOLDER

For every case NAME the folder receives NAME.tag (the tag's bytes exactly: header,
body and footer) and NAME.expect.txt, one item per line:
    version <major>
    frame <ID>                  a frame, in file order among frames of its id
    part <name> <value>         one of its decoded parts: integers in decimal, texts
                                as UTF-16 hex ("-" for the empty text)
    bytes <hex>                 a picture's image or a private frame's data
    compressed                  the frame is stored compressed (it reads only where a
                                decompressor is available)
    field <name> <value>        a field as a caller reads it (name and value as hex)
Texts of several strings are joined as the library joins them: "; " between strings,
an empty first string adding nothing.

Most tags are written by mutagen; the layouts it does not write (version 2.2,
unsynchronisation, extended headers, footers, compressed frames) are assembled here
from mutagen's frames and read back by mutagen for the expectations. The folder also
receives audio.mp3 (a few MPEG frames without a tag), v23_padded.mp3 and
v24_padded.mp3 (a tag with padding in front of that audio) and layout_NAME.mp3 (each
case's tag in front of that audio; layout_v22_frames.image is the picture of its version
2.2 tag) for the writing tests.
"""

import datetime
import io
import os
import struct
import sys
import zlib

from mutagen.id3 import (APIC, COMM, ID3, PCST, POPM, PRIV, TALB, TBPM, TCMP, TCOM, TCON, TDRC, TIT2,
                         TMOO, TPE1, TPE2, TPOS, TRCK, TXXX, TYER, USLT, WOAR, Encoding)

UITS_OWNER = "mailto:uits-info@umusic.com"


def utf16_hex(text):
    if not text:
        return "-"
    data = text.encode("utf-16-le")
    return "".join("%02x%02x" % (data[i + 1], data[i]) for i in range(0, len(data), 2))


def joined(texts):
    result = ""
    for text in texts:
        if result:
            result += "; "
        result += str(text)
    return result


def synchsafe(value):
    return bytes([(value >> 21) & 0x7F, (value >> 14) & 0x7F, (value >> 7) & 0x7F, value & 0x7F])


def from_synchsafe(data):
    return (data[0] << 21) | (data[1] << 14) | (data[2] << 7) | data[3]


def unsynchronise(data):
    out = bytearray()
    for i, byte in enumerate(data):
        out.append(byte)
        if byte == 0xFF and (i + 1 == len(data) or data[i + 1] == 0 or data[i + 1] >= 0xE0):
            out.append(0)
    return bytes(out)


def jpeg_image(seed, size):
    """Bytes that begin like a JPEG file and hold FF bytes that need unsynchronisation."""
    body = bytes((seed * 31 + i * 7) % 256 for i in range(size))
    return b"\xff\xd8\xff\xe0\x00\x10JFIF\x00" + body + b"\xff\xd9"


def png_image(seed, size):
    body = bytes((seed * 17 + i * 13) % 256 for i in range(size))
    return b"\x89PNG\r\n\x1a\n" + body


def render(frames, version, padding=0):
    """The tag mutagen writes for frames (a list of mutagen frames, in order)."""
    tags = ID3()
    for frame in frames:
        tags.add(frame)
    out = io.BytesIO()
    tags.save(out, v2_version=version, v23_sep=None, padding=lambda info: padding)
    data = out.getvalue()
    return data[:10 + from_synchsafe(data[6:10])]


def split_frames(tag):
    """(header bytes, [(id, flags, body)], padding length) of a version 2.3/2.4 tag."""
    version = tag[3]
    end = 10 + from_synchsafe(tag[6:10])
    position = 10
    frames = []
    while position + 10 <= end and tag[position:position + 4] != b"\0\0\0\0":
        frame_id = tag[position:position + 4]
        size_bytes = tag[position + 4:position + 8]
        size = from_synchsafe(size_bytes) if version == 4 else struct.unpack(">I", size_bytes)[0]
        flags = tag[position + 8:position + 10]
        frames.append((frame_id, flags, tag[position + 10:position + 10 + size]))
        position += 10 + size
    return tag[:10], frames, end - position


def frame_bytes(version, frame_id, flags, body, size=None):
    size = len(body) if size is None else size
    size_bytes = synchsafe(size) if version == 4 else struct.pack(">I", size)
    return frame_id + size_bytes + flags + body


def assemble(version, header_flags, body, footer=False):
    header = b"ID3" + bytes([version, 0, header_flags]) + synchsafe(len(body))
    tag = header + body
    if footer:
        tag += b"3DI" + bytes([version, 0, header_flags]) + synchsafe(len(body))
    return tag


# ---- Expectations, read back by mutagen ----

def rating_of(byte):
    if byte <= 0:
        return 0
    for rating, top in enumerate((51, 102, 153, 204), start=1):
        if byte <= top:
            return rating
    return 5


# mutagen's own upgrade of version 2.2 image formats to MIME types.
V22_IMAGE_FORMATS = {"PNG": "image/png", "JPG": "image/jpeg"}


def describe(frame, lines, compressed_ids):
    frame_id = frame.FrameID
    if len(frame_id) == 3:
        # mutagen's version 2.2 frame classes derive from their version 2.3 successors.
        frame_id = type(frame).__mro__[1].__name__
    lines.append("frame " + frame_id)
    if frame_id in compressed_ids:
        lines.append("compressed")
    kind = frame_id
    if kind == "TXXX":
        lines.append("part Text Encoding %d" % int(frame.encoding))
        lines.append("part Description " + utf16_hex(frame.desc))
        lines.append("part Value " + utf16_hex(joined(frame.text)))
    elif kind in ("COMM", "USLT"):
        lines.append("part Text Encoding %d" % int(frame.encoding))
        language = frame.lang.encode("latin-1") if isinstance(frame.lang, str) else frame.lang
        language = (language + b"\0\0\0")[:3]
        lines.append("part Language ID %d" % ((language[0] << 16) | (language[1] << 8) | language[2]))
        lines.append("part Description " + utf16_hex(frame.desc))
        text = frame.text if kind == "USLT" else joined(frame.text)
        lines.append("part Value " + utf16_hex(text))
    elif kind == "APIC":
        lines.append("part Text Encoding %d" % int(frame.encoding))
        lines.append("part Mime Type " + utf16_hex(V22_IMAGE_FORMATS.get(frame.mime, frame.mime)))
        lines.append("part Picture Type %d" % int(frame.type))
        lines.append("part Description " + utf16_hex(frame.desc))
        lines.append("bytes " + frame.data.hex())
    elif kind == "POPM":
        lines.append("part Value %d" % rating_of(frame.rating))
    elif kind == "PRIV":
        lines.append("part Description " + utf16_hex(frame.owner))
        lines.append("bytes " + frame.data.hex())
    elif kind == "PCST":
        lines.append("part Value %d" % frame.value)
    elif kind.startswith("W"):
        lines.append("part Value " + utf16_hex(frame.url))
    elif kind.startswith("T"):
        lines.append("part Text Encoding %d" % int(frame.encoding))
        lines.append("part Value " + utf16_hex(joined(str(t) for t in frame.text)))


def expectations(tag, compressed_ids=(), fields=None):
    tags = ID3(io.BytesIO(tag + b"\0" * 16), translate=False)
    lines = ["version %d" % tags.version[1]]
    for frame in tags.values():
        describe(frame, lines, compressed_ids)
    for name, value in (fields or {}).items():
        lines.append("field %s %s" % (utf16_hex(name), utf16_hex(value)))
    return "\n".join(lines) + "\n"


# ---- The cases ----

def day_number(year, month, day):
    return (datetime.date(year, month, day) - datetime.date(1899, 12, 30)).days


def common_frames(encoding):
    """Frames of every kind the library decodes, for a tag written in version 2.3."""
    uits = "<uits:UITS xmlns:uits=\"http://www.udirector.net/schemas/2009/uits/1.1\">Ærø</uits:UITS>"
    return [
        TIT2(encoding=0, text=["Café del Mar"]),
        TPE1(encoding=1, text=["Björk", "Sigur Rós"]),
        TPE2(encoding=encoding, text=["Various Artists"]),
        TALB(encoding=encoding, text=["Homogenic"]),
        TRCK(encoding=encoding, text=["3/12"]),
        TPOS(encoding=encoding, text=["1/2"]),
        TCON(encoding=encoding, text=["(17)Rock"]),
        TCOM(encoding=1, text=["Ölafur", "Mark Bell"]),
        TBPM(encoding=encoding, text=["120"]),
        TCMP(encoding=encoding, text=["1"]),
        TXXX(encoding=encoding, desc="OV/Band", text=["The Band"]),
        TXXX(encoding=encoding, desc="replaygain_track_gain", text=["+1.50 dB"]),
        TXXX(encoding=encoding, desc="replaygain_track_peak", text=["0.987654"]),
        TXXX(encoding=1, desc="Ünïcode description", text=["value ✓"]),
        COMM(encoding=encoding, lang="eng", desc="", text=["A comment"]),
        COMM(encoding=encoding, lang="eng", desc="iTunSMPB", text=[" 00000000 00000210 000007E8"]),
        USLT(encoding=1, lang="eng", desc="verse", text="First line\nSecond line"),
        POPM(email="someone@example.com", rating=196, count=12),
        PRIV(owner=UITS_OWNER, data=uits.encode("utf-8") + b"\0"),
        PRIV(owner="WM/MediaClassPrimaryID", data=bytes(range(16))),
        APIC(encoding=0, mime="image/jpeg", type=3, desc="Cover", data=jpeg_image(1, 700)),
        APIC(encoding=1, mime="image/png", type=4, desc="Bäck", data=png_image(2, 300)),
        WOAR(url="http://example.com/artist"),
        PCST(value=0),
    ]


COMMON_FIELDS = {
    "Name": "Café del Mar",
    "Artist": "Björk; Sigur Rós",
    "Album": "Homogenic",
    "Track #": "3",
    "Disc #": "1",
    "Genre": "Rock",
    "Composer": "Ölafur; Mark Bell",
    "Band": "The Band",
    "Replay Gain": "-4.500000",
    "Peak Level": "0.987654",
    "Comment": "A comment",
    "iTunes Gapless": " 00000000 00000210 000007E8",
    "Lyrics": "First line\nSecond line",
    "Rating": "4",
    "Ünïcode description": "value ✓",
    "Artist URL": "http://example.com/artist",
    "iTunes Compilation": "1",
    "UITS Payload": "<uits:UITS xmlns:uits=\"http://www.udirector.net/schemas/2009/uits/1.1\">Ærø</uits:UITS>",
}


def v22_image():
    return jpeg_image(3, 400)


def v22_tag():
    """A version 2.2 tag: frames with three-character ids, a PIC with a three-character
    image format, and a frame id without a version 2.3 successor."""
    def frame(frame_id, body):
        return frame_id + struct.pack(">I", len(body))[1:] + body

    image = v22_image()
    body = b"".join([
        frame(b"TT2", b"\x00Title two\x00"),
        frame(b"TP1", b"\x01\xff\xfeA\x00r\x00t\x00\x00\x00"),
        frame(b"TAL", b"\x00Album\x00"),
        frame(b"TRK", b"\x004/9\x00"),
        frame(b"TYE", b"\x001999\x00"),
        frame(b"TCO", b"\x00(RX)\x00"),
        frame(b"COM", b"\x00eng\x00Old comment\x00"),
        frame(b"TXX", b"\x00OV/Band\x00Old band\x00"),
        frame(b"ULT", b"\x00eng\x00Words\x00"),
        frame(b"XYZ", b"\x00unknown\x00"),
        frame(b"PIC", b"\x00JPG\x03Front\x00" + image),
    ])
    return assemble(2, 0, body + b"\0" * 64)


def unsynchronised_v23():
    tag = render(common_frames(0), 3, padding=40)
    body = unsynchronise(tag[10:])
    return assemble(3, 0x80, body)


def unsynchronised_v24(sizes_after_removal, per_frame=False):
    tag = render(common_frames(1)[:-1] + [TDRC(encoding=3, text=["2009-05-01"])], 4, padding=40)
    header, frames, padding = split_frames(tag)
    body = b""
    for frame_id, flags, data in frames:
        stored = unsynchronise(data)
        size = len(data) if sizes_after_removal else len(stored)
        if per_frame:
            flags = bytes([flags[0], flags[1] | 0x02])
        body += frame_bytes(4, frame_id, flags, stored, size)
    return assemble(4, 0 if per_frame else 0x80, body + b"\0" * padding)


def extended_v23():
    tag = render(common_frames(0)[:8], 3, padding=20)
    # Extended header with a CRC: size 10 (excluding itself), flags 0x8000, padding size, CRC.
    extended = struct.pack(">IHII", 10, 0x8000, 20, zlib.crc32(tag[10:]) & 0xFFFFFFFF)
    return assemble(3, 0x40, extended + tag[10:])


def extended_v24():
    tag = render(common_frames(3)[:8], 4, padding=20)
    # Extended header: synchsafe size 6 (the whole header), one flag byte, flags 0.
    extended = synchsafe(6) + b"\x01\x00"
    return assemble(4, 0x40, extended + tag[10:])


def footer_v24():
    tag = render(common_frames(3)[:6], 4, padding=0)
    return assemble(4, 0x10, tag[10:], footer=True)


def compressed_v24():
    tag = render([TIT2(encoding=3, text=["Compressed title " * 8]), TALB(encoding=0, text=["Plain album"])], 4)
    header, frames, padding = split_frames(tag)
    body = b""
    for frame_id, flags, data in frames:
        if frame_id == b"TIT2":
            data = synchsafe(len(data)) + zlib.compress(data)
            flags = b"\x00\x09"
        body += frame_bytes(4, frame_id, flags, data)
    return assemble(4, 0, body + b"\0" * 32)


def compressed_v23():
    tag = render([TIT2(encoding=0, text=["Compressed three " * 8]), TALB(encoding=0, text=["Plain album"])], 3)
    header, frames, padding = split_frames(tag)
    body = b""
    for frame_id, flags, data in frames:
        if frame_id == b"TIT2":
            data = struct.pack(">I", len(data)) + zlib.compress(data)
            flags = b"\x00\x80"
        body += frame_bytes(3, frame_id, flags, data)
    return assemble(3, 0, body + b"\0" * 32)


def encodings_v24():
    return render([
        TIT2(encoding=0, text=["Latin ÿ"]),
        TPE1(encoding=1, text=["UTF-16 ☺", "second"]),
        TALB(encoding=2, text=["Big endian ✓"]),
        TCOM(encoding=3, text=["UTF-8 日本語", "two"]),
        TXXX(encoding=2, desc="BE description", text=["BE value"]),
        TXXX(encoding=3, desc="UTF8 описание", text=["значение"]),
        COMM(encoding=3, lang="deu", desc="Ä", text=["Ü"]),
        TMOO(encoding=3, text=["Calm"]),
        TDRC(encoding=0, text=["2009-05-01"]),
    ], 4, padding=10)


MPEG_FRAME = b"\xff\xfb\x90\x64" + b"\x00" * 413  # MPEG-1 Layer III, 128 kbit/s, 44.1 kHz


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)

    def write(name, data):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)

    v24_fields = dict(COMMON_FIELDS)
    v24_fields["Date"] = str(day_number(2009, 5, 1))
    cases = [
        ("v23_fields", render(common_frames(0), 3, padding=300), {}, COMMON_FIELDS),
        ("v23_fields_utf16", render(common_frames(1), 3, padding=0), {}, COMMON_FIELDS),
        ("v24_fields", render(common_frames(3) + [TDRC(encoding=3, text=["2009-05-01"])], 4, padding=100),
         {}, v24_fields),
        ("v24_encodings", encodings_v24(), {}, {"Mood": "Calm", "Album": "Big endian ✓"}),
        ("v22_frames", v22_tag(), {},
         {"Name": "Title two", "Artist": "Art", "Track #": "4", "Genre": "Remix", "Comment": "Old comment",
          "Band": "Old band", "Lyrics": "Words", "Year": "1999"}),
        ("v23_unsync", unsynchronised_v23(), {}, COMMON_FIELDS),
        ("v24_unsync", unsynchronised_v24(False), {}, {"Name": "Café del Mar"}),
        ("v24_unsync_frames", unsynchronised_v24(False, per_frame=True), {}, {"Name": "Café del Mar"}),
        ("v23_extended", extended_v23(), {}, {"Name": "Café del Mar", "Genre": "Rock"}),
        ("v24_extended", extended_v24(), {}, {"Name": "Café del Mar", "Genre": "Rock"}),
        ("v24_footer", footer_v24(), {}, {"Track #": "3"}),
        ("v24_compressed", compressed_v24(), {"TIT2"}, {"Album": "Plain album"}),
        ("v23_compressed", compressed_v23(), {"TIT2"}, {"Album": "Plain album"}),
    ]
    audio = MPEG_FRAME * 24
    for name, tag, compressed, fields in cases:
        write(name + ".tag", tag)
        write(name + ".expect.txt", expectations(tag, compressed, fields).encode("ascii"))
        # The same tag in front of audio, for the writing tests to edit.
        write("layout_" + name + ".mp3", tag + audio)
    # The picture of the version 2.2 tag, which comes back as an APIC frame.
    write("layout_v22_frames.image", v22_image())

    # A version 2.4 tag whose frame sizes count the bytes after unsynchronisation is
    # removed (as some writers do): mutagen cannot read it, and it must read exactly as
    # the correctly sized one.
    write("v24_unsync_itunes.tag", unsynchronised_v24(True))
    write("v24_unsync_itunes.expect.txt",
          expectations(unsynchronised_v24(False), (), {"Name": "Café del Mar"}).encode("ascii"))

    write("audio.mp3", audio)
    write("v23_padded.mp3", render(common_frames(0), 3, padding=2000) + audio)
    write("v24_padded.mp3", render(common_frames(3), 4, padding=2000) + audio)


if __name__ == "__main__":
    main()
