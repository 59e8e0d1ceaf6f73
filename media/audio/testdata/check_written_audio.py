#!/usr/bin/env python3
"""Reads the WAV and AIFF files the audio tag tests wrote, natively, and checks them
against what the tests meant to write.

Usage: check_written_audio.py WRITTEN_FOLDER FIXTURE_FOLDER

For every NAME.expect.json in WRITTEN_FOLDER (written by CAudioFileTags_test.cpp):
    file       the written file beside it
    source     the fixture (or a file beside it) its samples came from
    chunks     the ids of its chunks, in file order
    id3        text frames the ID3v2 tag must hold ({"TIT2": "text"}), or null: no tag
    id3_as     (optional) a file (beside it, or a fixture) whose ID3v2 tag the written
               file's must equal frame for frame (id3_frames), or null
    absent     frame ids the tag must not hold
    uits       the UITS record's text, or null: no record
    uits_xml   (optional) true: the record must also parse as an XML document (minidom)
               with the root uits:UITS holding metadata and signature
    length     the file's length, or null
Each file is read by:
  - Python's chunk module: the container's size field covers the file exactly, the
    chunks follow each other to its end, in the order given, and the UITS chunk ("UITS",
    or "APPL" with the signature "UITS") holds the record;
  - Python's wave or aifc module: the sample frames equal the source's;
  - sox (soxi, and the samples decoded to raw) and sndfile-info: the file opens with the
    source's sample count and decodes to the source's samples;
  - mutagen's WAVE or AIFF reader: the ID3v2 tag's frames.
Exits non-zero with one line per difference.
"""

import glob
import json
import os
import subprocess
import sys
import wave
import warnings
from xml.dom import minidom

# aifc and chunk are deprecated (and kept in the Python of this Debian release).
warnings.simplefilter("ignore", DeprecationWarning)
import aifc  # noqa: E402
import chunk  # noqa: E402

from mutagen.aiff import AIFF  # noqa: E402
from mutagen.wave import WAVE  # noqa: E402


def walk_chunks(path, big_endian):
    """(form type, [(id, data)]) read with the chunk module; raises on a broken file."""
    size = os.path.getsize(path)
    with open(path, "rb") as handle:
        outer = chunk.Chunk(handle, bigendian=big_endian, align=False)
        if outer.getsize() + 8 != size:
            raise ValueError("container size %d + 8 is not the file size %d" % (outer.getsize(), size))
        form = outer.read(4)
        chunks = []
        while True:
            try:
                inner = chunk.Chunk(outer, bigendian=big_endian)
            except EOFError:
                break
            data = inner.read()
            if len(data) != inner.getsize():
                raise ValueError("chunk %r runs past the end" % inner.getname())
            chunks.append((inner.getname().decode("latin-1"), data))
            inner.close()
        if outer.tell() != outer.getsize():
            raise ValueError("the chunks end at %d of %d bytes" % (outer.tell(), outer.getsize()))
    return form, chunks


def frame_values(frame):
    """What a frame holds, read by mutagen: every part but its text encoding (the same
    text may be stored in another one), texts and time stamps as strings."""
    values = {}
    for spec in list(frame._framespec) + list(frame._optionalspec):
        if spec.name == "encoding":
            continue
        value = getattr(frame, spec.name, None)
        if isinstance(value, list):
            value = [item if isinstance(item, (bytes, int, tuple)) else str(item) for item in value]
        elif value is not None and not isinstance(value, (bytes, int, str)):
            value = str(value)
        values[spec.name] = value
    return values


def id3_frames(tags):
    """Every frame of an ID3v2 tag (mutagen's, versions 2.3 and 2.4 read alike) by its key."""
    return {} if tags is None else {key: frame_values(frame) for key, frame in tags.items()}


def id3_differences(tags, wanted):
    """The frames in which a tag differs from another, as lines; empty when they agree."""
    def short(values):
        text = repr(values)  # a picture's bytes would fill the screen
        return text if len(text) <= 160 else text[:157] + "..."
    have, want = id3_frames(tags), id3_frames(wanted)
    lines = ["%s is missing (%s)" % (key, short(want[key])) for key in sorted(set(want) - set(have))]
    lines += ["%s is extra (%s)" % (key, short(have[key])) for key in sorted(set(have) - set(want))]
    lines += ["%s is %s, not %s" % (key, short(have[key]), short(want[key]))
              for key in sorted(set(have) & set(want)) if have[key] != want[key]]
    return lines


def audio_tags(path):
    """The ID3v2 tag of a WAV or AIFF file, by mutagen; None without one."""
    return (AIFF(path) if path.lower().endswith((".aif", ".aiff")) else WAVE(path)).tags


def frames_of(path, is_aiff):
    module = aifc if is_aiff else wave
    with module.open(path, "rb") as handle:
        return handle.getnframes(), handle.readframes(handle.getnframes())


def sox_samples(path):
    return subprocess.run(["sox", path, "-t", "raw", "-"], check=True, capture_output=True).stdout


def check(expect_path, fixtures, problems):
    expect = json.load(open(expect_path, encoding="utf-8"))
    path = os.path.join(os.path.dirname(expect_path), expect["file"])
    # The source is a fixture, or a file the test wrote beside the result.
    source = os.path.join(os.path.dirname(expect_path), expect["source"])
    if not os.path.exists(source):
        source = os.path.join(fixtures, expect["source"])
    name = expect["file"]
    is_aiff = path.lower().endswith((".aif", ".aiff"))

    def problem(text):
        problems.append("%s: %s" % (name, text))

    if expect.get("length") is not None and os.path.getsize(path) != expect["length"]:
        problem("length %d, expected %d" % (os.path.getsize(path), expect["length"]))
    try:
        form, chunks = walk_chunks(path, is_aiff)
    except Exception as error:  # noqa: BLE001 - any failure of the reader is the finding
        problem("chunk walk: %s" % error)
        return
    ids = [chunk_id for chunk_id, _ in chunks]
    if ids != expect["chunks"]:
        problem("chunks %s, expected %s" % (ids, expect["chunks"]))
    records = [data for chunk_id, data in chunks if chunk_id == "UITS"]
    records += [data[4:] for chunk_id, data in chunks if chunk_id == "APPL" and data[:4] == b"UITS"]
    if expect["uits"] is None:
        if records:
            problem("a UITS record is present")
    elif len(records) != 1:
        problem("%d UITS records" % len(records))
    elif records[0].rstrip(b"\0").decode("utf-8") != expect["uits"]:
        problem("UITS record %r, expected %r" % (records[0], expect["uits"]))
    elif expect.get("uits_xml"):
        try:
            root = minidom.parseString(records[0].rstrip(b"\0")).documentElement
            children = [node.tagName for node in root.childNodes if node.nodeType == node.ELEMENT_NODE]
            if root.tagName != "uits:UITS" or children != ["metadata", "signature"]:
                problem("UITS record root %s with %s" % (root.tagName, children))
        except Exception as error:  # noqa: BLE001 - any failure of the parser is the finding
            problem("UITS record is no XML document: %s" % error)

    source_count, source_frames = frames_of(source, is_aiff)
    try:
        count, frames = frames_of(path, is_aiff)
        if count != source_count or frames != source_frames:
            problem("samples differ from the source's (%s module)" % ("aifc" if is_aiff else "wave"))
    except Exception as error:  # noqa: BLE001
        problem("%s module: %s" % ("aifc" if is_aiff else "wave", error))
    soxi = subprocess.run(["soxi", "-s", path], capture_output=True, text=True)
    if soxi.returncode != 0 or int(soxi.stdout.strip() or -1) != source_count:
        problem("soxi: %s%s" % (soxi.stdout.strip(), soxi.stderr.strip()))
    elif sox_samples(path) != sox_samples(source):
        problem("sox decodes other samples than the source's")
    info = subprocess.run(["sndfile-info", path], capture_output=True, text=True)
    if info.returncode != 0 or "Error" in info.stdout or "Frames      : %d" % source_count not in info.stdout:
        problem("sndfile-info: %s" % info.stdout.strip().splitlines()[-8:])

    tags = audio_tags(path)
    if expect.get("id3_as") is not None:
        same = os.path.join(os.path.dirname(expect_path), expect["id3_as"])
        if not os.path.exists(same):
            same = os.path.join(fixtures, expect["id3_as"])
        for line in id3_differences(tags, audio_tags(same)):
            problem("tag frame %s" % line)
    if expect["id3"] is None:
        if tags is not None:
            problem("an ID3 tag is present: %s" % tags.pprint())
        return
    if tags is None:
        problem("no ID3 tag")
        return
    for frame_id, text in expect["id3"].items():
        frame = tags.get(frame_id)
        if frame is None or [str(t) for t in frame.text] != [text]:
            problem("%s is %r, expected %r" % (frame_id, frame and frame.text, text))
    for frame_id in expect.get("absent", []):
        if frame_id in tags:
            problem("%s is present" % frame_id)


def main(written, fixtures):
    problems = []
    expectations = sorted(glob.glob(os.path.join(written, "*.expect.json")))
    if not expectations:
        problems.append("no expectations in %s" % written)
    for expect_path in expectations:
        check(expect_path, fixtures, problems)
    for line in problems:
        print(line)
    print("%d files checked, %d problems" % (len(expectations), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
