#!/usr/bin/env python3
"""Reads the MP3 files the media tests wrote, natively with mutagen and with TagLib,
and compares their ID3v2 tags frame by frame with what the tests meant to write.

Usage: check_written_tags.py OUTPUT_FOLDER FIXTURE_FOLDER TAGLIB_DUMP

For every NAME.expect.json in OUTPUT_FOLDER (written by CID3v2TagWritten_test.cpp):
    file         the MP3 file beside it
    base         a fixture the file was made from (null: the bare audio)
    version      the ID3v2 major version the tag must have
    same_length  the file kept the base's length (written in place)
    audio_sha1   SHA-1 of the audio after the tag (and before an ID3v1 tag)
    removed      keys of the base's frames that must be gone ("TIT2", "TXXX:description")
    frames       the frames the test wrote, in the normalised form below
    v1           (optional) the ID3v1 tag the file ends with, as mutagen turns it into
                 frames: {"TIT2": text, ...}
    taglib_base_without_extended_header
                 (optional) true: TagLib misreads the base's version 2.3 extended header
                 (it counts its size as version 2.4 does), so TagLib reads a copy of the
                 base without it
The file's frames must be exactly the base's frames (read by the same reader) minus the
removed keys, plus the expected frames. Exits non-zero with one line per difference.
"""

import glob
import hashlib
import json
import os
import subprocess
import sys

from mutagen.id3 import ID3, ParseID3v1

# Frames TagLib renames when it reads a version 2.3 tag.
TAGLIB_RENAMES = {"TYER": "TDRC", "TORY": "TDOR"}


def key_of(frame):
    frame_id = frame["id"]
    if frame_id in ("TXXX", "COMM"):
        return frame_id + ":" + frame["desc"]
    if frame_id == "APIC":
        return "APIC:%d" % frame["type"]
    if frame_id == "PRIV":
        return "PRIV:" + frame["owner"]
    return frame_id


def canonical(frame):
    return json.dumps(frame, sort_keys=True, ensure_ascii=True)


def from_mutagen(frame):
    """A mutagen frame in the normalised form."""
    frame_id = frame.FrameID
    if frame_id == "TXXX":
        return {"id": frame_id, "desc": frame.desc, "text": [str(t) for t in frame.text]}
    if frame_id in ("COMM", "USLT"):
        text = frame.text if frame_id == "USLT" else "\0".join(frame.text)
        return {"id": frame_id, "lang": frame.lang.encode("latin-1").hex(), "desc": frame.desc, "text": text}
    if frame_id == "APIC":
        return {"id": frame_id, "mime": frame.mime, "type": int(frame.type), "desc": frame.desc, "data": frame.data.hex()}
    if frame_id == "POPM":
        return {"id": frame_id, "email": frame.email, "rating": frame.rating}
    if frame_id == "PRIV":
        return {"id": frame_id, "owner": frame.owner, "data": frame.data.hex()}
    if frame_id == "PCST":
        return {"id": frame_id}
    if frame_id.startswith("W") and frame_id != "WXXX":
        return {"id": frame_id, "url": frame.url}
    if frame_id.startswith("T"):
        return {"id": frame_id, "text": [str(t) for t in frame.text]}
    return {"id": frame_id, "data": frame._writeData().hex()}


# TagLib reads WFED as a text frame (with an encoding byte, as iTunes writes it);
# mutagen and this library read it as a URL frame. Only its presence is compared there.
TAGLIB_PRESENCE_ONLY = {"WFED"}


def expected_for_taglib(frame):
    frame = dict(frame)
    frame["id"] = TAGLIB_RENAMES.get(frame["id"], frame["id"])
    return {"id": frame["id"]} if frame["id"] in TAGLIB_PRESENCE_ONLY else frame


def without_extended_header(path, copy_path):
    """A copy of the file at copy_path whose version 2.3 tag has no extended header (its
    size counts the bytes after its four size bytes)."""
    with open(path, "rb") as source:
        data = source.read()
    size = ((data[6] & 0x7F) << 21) | ((data[7] & 0x7F) << 14) | ((data[8] & 0x7F) << 7) | (data[9] & 0x7F)
    if data[:3] != b"ID3" or data[3] != 3 or not data[5] & 0x40:
        raise ValueError("%s: no version 2.3 tag with an extended header" % path)
    skip = 4 + int.from_bytes(data[10:14], "big")
    size -= skip
    header = data[:5] + bytes([data[5] & ~0x40]) + bytes([(size >> 21) & 0x7F, (size >> 14) & 0x7F,
                                                         (size >> 7) & 0x7F, size & 0x7F])
    with open(copy_path, "wb") as copy:
        copy.write(header + data[10 + skip:])
    return copy_path


def mutagen_frames(path):
    # The ID3v1 tag is checked on its own (mutagen would merge its comment in).
    tags = ID3(path, translate=False, load_v1=False)
    return tags.version[1], tags.size, [from_mutagen(f) for f in tags.values()]


def taglib_frames(dump, path):
    """The dump (media/id3/testdata/taglib_dump.cpp) is already in the normalised form."""
    result = json.loads(subprocess.run([dump, path], check=True, capture_output=True).stdout)
    frames = [{"id": f["id"]} if f["id"] in TAGLIB_PRESENCE_ONLY else f for f in result["frames"]]
    return result["version"], result["size"], frames


def compare(reader, frames, base_frames, expected, removed, problems, label):
    removed_keys = set(removed)
    want = [canonical(f) for f in base_frames if key_of(f) not in removed_keys] + [canonical(f) for f in expected]
    have = [canonical(f) for f in frames]
    for frame in sorted(set(want) | set(have)):
        missing = want.count(frame) - have.count(frame)
        if missing > 0:
            problems.append("%s (%s): missing %s" % (label, reader, frame[:300]))
        elif missing < 0:
            problems.append("%s (%s): unexpected %s" % (label, reader, frame[:300]))


def check(expect_path, fixtures, dump, problems):
    with open(expect_path, encoding="ascii") as source:
        expected = json.load(source)
    folder = os.path.dirname(expect_path)
    path = os.path.join(folder, expected["file"])
    label = expected["file"]
    with open(path, "rb") as source:
        data = source.read()
    base = os.path.join(fixtures, expected["base"]) if expected["base"] else None

    version, size, frames = mutagen_frames(path)
    if version != expected["version"]:
        problems.append("%s: version %d, expected %d" % (label, version, expected["version"]))
    audio_end = len(data)
    if "v1" in expected:
        audio_end -= 128
        v1 = ParseID3v1(data[-128:], v2_version=3) or {}
        have = {frame_id: "\0".join(str(t) for t in frame.text) for frame_id, frame in v1.items()}
        if have != expected["v1"]:
            problems.append("%s: ID3v1 tag reads %r, expected %r" % (label, have, expected["v1"]))
    if hashlib.sha1(data[size:audio_end]).hexdigest() != expected["audio_sha1"]:
        problems.append("%s: the audio after the tag changed" % label)
    if base and expected["same_length"] and os.path.getsize(base) != len(data):
        problems.append("%s: written in place but the file length changed" % label)
    base_frames = mutagen_frames(base)[2] if base else []
    compare("mutagen", frames, base_frames, expected["frames"], expected["removed"], problems, label)

    version, taglib_size, frames = taglib_frames(dump, path)
    if version != expected["version"] or taglib_size != size:
        problems.append("%s: TagLib reads version %d of %d bytes" % (label, version, taglib_size))
    if base and expected.get("taglib_base_without_extended_header"):
        base_frames = taglib_frames(dump, without_extended_header(base, path + ".base"))[2]
    else:
        base_frames = taglib_frames(dump, base)[2] if base else []
    compare("TagLib", frames, base_frames, [expected_for_taglib(f) for f in expected["frames"]],
            [TAGLIB_RENAMES.get(k, k) for k in expected["removed"]], problems, label)


def main():
    output, fixtures, dump = sys.argv[1:4]
    expectations = sorted(glob.glob(os.path.join(output, "*.expect.json")))
    if not expectations:
        print("no written files to check in " + output)
        return 1
    problems = []
    for expect_path in expectations:
        check(expect_path, fixtures, dump, problems)
    for problem in problems:
        print(problem)
    print("%d files checked with mutagen and TagLib, %d differences" % (len(expectations), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
