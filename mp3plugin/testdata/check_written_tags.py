#!/usr/bin/env python3
"""Reads the files the plug-in tests wrote with mutagen, natively, after the test program.

    check_written_tags.py WRITTEN_FOLDER FIXTURE_FOLDER

For each NAME.expect.json: the ID3v2 frames named there hold the texts given (the
strings of all frames of that id joined by "; "; a PRIV
frame by its owner, its data as UTF-8 without the closing zero; APIC by its
description, APIC:mime and APIC:hex by its mime type and picture bytes), the ID3v1 fields given are in the tag that ends the file (genre_byte: its genre
byte, 255 for none), and the audio
of the base fixture (its frames, from expect.json of the fixtures) stands in the file
unchanged. A "media_hash" given must be the SHA-256 of the base's audio frames (the
UITS media hash: from behind the leading tags and the Xing/Info frame to the end tags). Exits 1 on the first file that differs, naming what.
"""
import hashlib
import json
import os
import sys

from mutagen.id3 import ID3


def fail(name, text):
    print("%s: %s" % (name, text))
    sys.exit(1)


def main():
    written, fixtures = sys.argv[1], sys.argv[2]
    with open(os.path.join(fixtures, "expect.json")) as f:
        facts = json.load(f)
    names = sorted(n[:-len(".expect.json")] for n in os.listdir(written) if n.endswith(".expect.json"))
    if not names:
        fail("written tags", "no file was written (did the test program run?)")
    for name in names:
        with open(os.path.join(written, name + ".expect.json"), encoding="utf-8") as f:
            expect = json.load(f)
        path = os.path.join(written, name + ".mp3")
        with open(path, "rb") as f:
            data = f.read()
        tags = ID3(path)
        for key, value in expect["frames"].items():
            if key.startswith("PRIV:"):
                frames = [fr for fr in tags.getall("PRIV") if fr.owner == key[5:]]
                got = frames[0].data.rstrip(b"\0").decode("utf-8") if frames else None
            elif key.startswith("APIC"):
                # APIC: its description; APIC:mime, APIC:hex: its mime type, its picture bytes.
                frames = tags.getall("APIC")
                part = key[5:]
                if not frames:
                    got = None
                elif part == "mime":
                    got = frames[0].mime
                elif part == "hex":
                    got = frames[0].data.hex()
                else:
                    got = frames[0].desc
            else:
                # Every string of the frame (mutagen joins frames of one id): an old value
                # left beside the new one shows.
                got = "; ".join(str(text) for text in tags[key].text) if key in tags else None
            if got != value:
                fail(name, "%s is %r, not %r" % (key, got, value))
        if expect["id3v1"]:
            tail = data[-128:]
            if tail[:3] != b"TAG":
                fail(name, "no ID3v1 tag at the end")
            fields = {"title": tail[3:33], "artist": tail[33:63], "album": tail[63:93], "year": tail[93:97]}
            for key, value in expect["id3v1"].items():
                if key == "genre_byte":
                    got = str(tail[127])
                else:
                    got = fields[key].split(b"\0")[0].decode("latin-1").strip()
                if got != value:
                    fail(name, "ID3v1 %s is %r, not %r" % (key, got, value))
        base = facts[expect["base"]]
        with open(os.path.join(fixtures, base["file"]), "rb") as f:
            original = f.read()
        audio = original[base["tag_frame"] if base["tag_frame"] >= 0 else base["audio_start"]:base["audio_end"]]
        if audio not in data:
            fail(name, "the audio of %s is not there unchanged" % expect["base"])
        if "media_hash" in expect:
            hashed = hashlib.sha256(original[base["audio_start"]:base["audio_end"]]).hexdigest()
            if expect["media_hash"] != hashed:
                fail(name, "media hash %s, not %s" % (expect["media_hash"], hashed))
    print("written tags: %d files read back by mutagen" % len(names))


if __name__ == "__main__":
    main()
