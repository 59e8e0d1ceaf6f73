"""The store's web service and the downloader's release channels as the local test server
emulates them (imported by ov_test_server.py), and the catalogue both are made from. The
downloader's fixture generators import it too, so that a test reads the same replies
offline (every record, the mutation sweep) that the server sends online.

Store paths (SCENARIO picks a catalogue below, SESSION is any token a test picks so that
its completed orders are its own; empty path parts are ignored, so a base address with
"//scripts/" works as the real one does):
    /store/SCENARIO/SESSION/openOrders.php?uid=USER&hashid=HASH
    /store/SCENARIO/SESSION/stream_xml.php?oid=ORDER&hash=HASH
    /store/SCENARIO/SESSION/orderComplete.php?orderid=ORDER&uid=HASH
    /store-files/SCENARIO/NAME          a track's bytes (made from the name, or a media
                                        fixture's from MEDIA)
Release paths:
    /releases/SCENARIO/base.txt         the text resource naming the release base address
    /releases/SCENARIO/CHANNEL[/PASSWORD]/index.xml and .../FILE (an installer's bytes:
                                        the build's stand-in installer signed by the tests'
                                        certificate authority, MEDIA/downloader/
                                        OVTestInstallerTrusted.exe; for the scenario
                                        "untrusted" its copy signed by a key nobody trusts;
                                        for "unsigned" and when MEDIA has no such file,
                                        bytes made from the scenario)

Replies follow the service's forms: openOrders answers one "order" (the first open
order of the account), "noorder" or "error"; stream_xml answers order_master /
order_detail / albums / album / tracks / track; orderComplete answers "..1..\\n" when
its uid is the lower-case hex MD5 of a salt + user + login hash + order id, the salt being
the tests' STORE_SALT or the one the product ships with (modules/tools/ProductData.ini), so
that the program as built completes its orders here too.
No real store data: names, addresses and metadata are made up.
"""

import configparser
import hashlib
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import zlib
from xml.sax.saxutils import escape

# The shared values the tests' product data carries (never the product's own).
STORE_SALT = "ov-test-salt/order-complete-31c"
STORE_TOKEN = "Tk8#test"
assert len(STORE_SALT) == 31 and len(STORE_TOKEN) == 8


def shipped_store_value(name):
    """A value of the [Store] section of the product data the build ships, or None."""
    parser = configparser.RawConfigParser(strict=False)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "modules", "tools",
                        "ProductData.ini")
    if not parser.read(path, encoding="utf-8") or not parser.has_option("Store", name):
        return None
    return parser.get("Store", name)


# The salt the product ships with, which the store also accepts.
SHIPPED_SALT = shipped_store_value("OrderCompleteSalt")

ACCOUNTS = {
    "basic": ("listener", "Open Sesame 7"),
    "unicode": ("Zoë Ünïcode", "pässwörd"),
}


def uits(order, number, title):
    return ('<?xml version="1.0" encoding="UTF-8"?><metadata>'
            '<nonce>%08x</nonce><Distributor>Quavera Test Store</Distributor>'
            '<Time>2023-11-01T10:00:00Z</Time><ProductID type="UPC" completed="false">0%011d</ProductID>'
            '<AssetID type="ISRC">QVTST23%05d</AssetID><TID version="1">T%d-%d</TID>'
            '<UID version="1">buyer-%d</UID><PA>explicit</PA><Copyright>(C) 2023 Test Label &amp; Co</Copyright>'
            '<Extra name="title">%s</Extra></metadata>' % (
                order * 100 + number, order, order * 10 + number, order, number, order, escape(title)))


def track(file_name, title, fmt, convert, number, duration, size, uits_text=True, **extra):
    record = dict(file_name=file_name, vsong_title=title, format=fmt, convert=convert,
                  track_number=str(number), duration=duration, size=str(size), uits=uits_text)
    record.update(extra)
    return record


# Orders of the basic account: albums with their tracks, in reply order.
ORDERS = {
    5001: [
        dict(artwork="/art/lanterns-300.jpg", genre="Indie Folk", year="2021",
             artist_name="Ana Brava & The Lanterns", sampling_frequency="96kHz/24bit",
             valbum_title="Lights Over <Water>",
             tracks=[
                 track("Harbour.flac", "Harbour", "flac", "alac", 1, "4:05", 24007),
                 track("Night Drive.flac", "Night<br>Drive", "FLAC", "", 2, "1:02:03", 18000),
                 track("Coda .wav", "Coda", "wav", "flac", 12, "3:25.4", 9000),
             ]),
        dict(artwork="", genre="Electronic", year="2019", artist_name="Zoë Kürschner",
             sampling_frequency="44.1kHz/16bit", valbum_title="Ünter Strom",
             tracks=[
                 track("Strom.m4a", "Strom", "m4a", "", 0, "245", 12345),
             ]),
    ],
    5002: [
        dict(artwork="/art/empty.jpg", genre="", year="", artist_name="", sampling_frequency="",
             valbum_title="", tracks=[
                 track("../../evil\\name:?.aiff", "AUX", "aiff", "wav", 3, "", 3000, uits_text=False),
             ]),
    ],
    # Real WAV and AIFF files (fixtures of the media tests, served from MEDIA), delivered
    # as they stay; the store names no size for them.
    5003: [
        dict(artwork="", genre="Ambient", year="2024", artist_name="Bell Choir", sampling_frequency="44.1kHz/16bit",
             valbum_title="Rooms", tracks=[
                 track("Bells.wav", "Bells", "wav", "", 1, "0:01", -1, media="media/save_plain.wav"),
                 track("Chimes.aiff", "Chimes", "AIFF", "", 2, "0:01", -1, media="media/save_plain.aiff"),
             ]),
    ],
    # Deliveries the store asks to convert into the other container (the downloader's
    # fixtures, made by its gen_conversion_audio.py), and a FLAC one no plug-in of ours
    # reads.
    5004: [
        dict(artwork="", genre="Test Tones", year="2024", artist_name="Conversion Quartet",
             sampling_frequency="44.1kHz/16bit", valbum_title="Other Containers", tracks=[
                 track("Tone.wav", "Tone", "wav", "aiff", 1, "0:01", -1, media="downloader/conv_s16.wav"),
                 track("Low.wav", "Low", "wav", "aiff", 2, "0:01", -1, media="downloader/conv_u8.wav"),
                 track("Deep.aiff", "Deep", "aiff", "wav", 3, "0:01", -1, media="downloader/conv_s24.aiff"),
                 track("Plain.aiff", "Plain", "AIFF", "wav", 4, "0:01", -1, media="downloader/conv_s16.aiff"),
                 track("Float.wav", "Float", "wav", "aiff", 5, "0:01", -1, media="downloader/conv_f32.wav"),
                 track("Lossless.flac", "Lossless", "flac", "wav", 6, "0:01", -1, media="downloader/conv.flac"),
             ]),
    ],
}

# Orders of the whole program's run: real audio made here (synth_audio: a tone in a WAV,
# AIFF or FLAC file whose tag holds the album's texts, the year and a cover picture), sent at
# PROGRAM_RATE bytes a second so that the run can act while tracks are on their way. The
# artwork is a picture of this server ("{server}" stands for its address).
ORDERS[6001] = [
    dict(artwork="{server}picture/96x96.png", genre="Test Tones", year="2024", artist_name="The Test Tones",
         sampling_frequency="44.1kHz/16bit", valbum_title="Harbour Lights", tracks=[
             track("Morning.wav", "Morning", "wav", "", 1, "0:06", None, synth=("wav", 220)),
             track("Noon.aiff", "Noon", "aiff", "", 2, "0:06", None, synth=("aiff", 330)),
             track("Evening.wav", "Evening", "wav", "", 3, "0:06", None, synth=("wav", 440)),
         ]),
]
ORDERS[6002] = [
    dict(artwork="{server}picture/96x96.png", genre="Test Tones", year="2024", artist_name="The Test Tones",
         sampling_frequency="44.1kHz/16bit", valbum_title="Second Tide", tracks=[
             track("Tide.wav", "Tide", "wav", "aiff", 1, "0:06", None, synth=("wav", 260)),
             track("Gulls.aiff", "Gulls", "aiff", "", 2, "0:06", None, synth=("aiff", 390)),
             track("Wind.wav", "Wind", "wav", "", 3, "0:06", None, synth=("wav", 520)),
             # asked for as WAV, which no encoder the run registers makes of FLAC
             track("Lossless.flac", "Lossless", "flac", "wav", 4, "0:06", None, synth=("flac", 350)),
         ]),
]
# The benchmark's order: eight tracks of 64 MiB, their bytes made as they are sent.
ORDERS[6101] = [
    dict(artwork="", genre="Benchmark", year="2024", artist_name="Bench Ensemble", sampling_frequency="",
         valbum_title="Eight Parts", tracks=[
             track("Part %d.bin" % number, "Part %d" % number, "bin", "", number, "1:00", 64 << 20, uits_text=False,
                   pattern=True) for number in range(1, 9)
         ]),
]
PROGRAM_RATE = 400000
SYNTH_SECONDS = 6

SCENARIOS = {
    # name: (account, open orders in the order the service answers them)
    "basic": ("basic", [5001, 5002]),
    "unicode": ("unicode", [5002]),
    "empty": ("basic", []),
    # an open order whose tracks the service cannot name
    "unknownorder": ("basic", [4711]),
    "realaudio": ("basic", [5003]),
    "convertaudio": ("basic", [5004]),
    # the unicode store whose order-complete answer takes SLOW_REPORT_SECONDS
    "slowreport": ("unicode", [5002]),
    # the whole program's run: two orders of real audio, sent slowly
    "program": ("basic", [6001, 6002]),
    # its last start: its two orders open again, their tracks all in place already (the
    # FLAC one kept as it came)
    "programagain": ("basic", [6001, 6002]),
    # the downloader's benchmark: one order of eight large tracks
    "bench": ("basic", [6101]),
    # a service that refuses every sign-in with a text longer than the client takes
    "longerror": ("basic", [5001]),
}
# The refusals of the scenarios that refuse every sign-in: "longerror"'s is one character
# longer than the longest text of a reply the client reads (kStoreMaxFieldLength, 65536).
REFUSALS = {"longerror": "Refused. " + "x" * (65537 - len("Refused. "))}
# Scenarios whose track files are sent at a limited rate (bytes a second).
RATES = {"program": PROGRAM_RATE, "programagain": PROGRAM_RATE}
SLOW_REPORT_SECONDS = 3

STATE = {}  # (scenario, session) -> set of completed order ids


def login_hash(user, password):
    return hashlib.md5((user + password).encode("utf-8")).hexdigest()


def order_complete_hash(user, login, order_id, salt=STORE_SALT):
    return hashlib.md5((salt + user + login + str(order_id)).encode("utf-8")).hexdigest()


def accepted_order_complete_hashes(user, login, order_id):
    salts = [STORE_SALT] + ([SHIPPED_SALT] if SHIPPED_SALT else [])
    return [order_complete_hash(user, login, order_id, salt) for salt in salts]


def track_bytes(scenario, name, size):
    seed = int.from_bytes(hashlib.sha256(("%s/%s" % (scenario, name)).encode("utf-8")).digest()[:8], "little")
    return random.Random(seed).randbytes(size)


def png_picture(width, height):
    """An RGB PNG of the size: red grows to the right, green downwards, blue fixed."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\x00" + b"".join(bytes((x * 255 // max(1, width - 1), y * 255 // max(1, height - 1), 160))
                                        for x in range(width)) for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


# The Python that has the system's mutagen (Debian's python3-mutagen).
SYSTEM_PYTHON = "/usr/bin/python3"


def run_with_mutagen(script):
    """Makes sure the running script has mutagen, which the store's audio tracks are made
    and checked with: under another Python (a python3 first on the PATH that lacks it) the
    script starts again under the system's; where that has none either, it ends with a
    message. Call before the script starts anything."""
    try:
        import mutagen  # noqa: F401
        return
    except ImportError:
        pass
    if os.path.exists(SYSTEM_PYTHON) and os.path.realpath(sys.executable) != os.path.realpath(SYSTEM_PYTHON):
        os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON, os.path.abspath(script)] + sys.argv[1:])
    sys.exit("%s: %s has no mutagen; install python3-mutagen" % (os.path.basename(script), sys.executable))


SYNTH = {}  # (order id, index) -> bytes
SYNTH_LOCK = threading.Lock()


def synth_audio(kind, frequency, seconds, tags):
    """A WAV or AIFF file of a tone (16-bit stereo at 44.1 kHz, the right channel an octave
    up) with an ID3 tag of the texts in tags and a cover picture, made with mutagen; or a
    FLAC file of it, made by sox from the WAV file, with the same texts and picture in
    its own tags."""
    from mutagen.aiff import AIFF
    from mutagen.id3 import APIC, TALB, TCON, TDRC, TIT2, TPE1, TRCK
    from mutagen.wave import WAVE
    if kind == "flac":
        return flac_of(synth_audio("wav", frequency, seconds, tags), tags)
    rate = 44100
    order = "<" if kind == "wav" else ">"
    # A tenth of a second holds whole periods of a frequency in tens of hertz: repeated, it
    # makes the tone without a seam.
    assert frequency % 10 == 0
    samples = []
    for i in range(rate // 10):
        samples.append(int(9000 * math.sin(2 * math.pi * frequency * i / rate)))
        samples.append(int(6000 * math.sin(4 * math.pi * frequency * i / rate)))
    pcm = struct.pack("%s%dh" % (order, len(samples)), *samples) * (10 * seconds)
    frames = rate * seconds
    if kind == "wav":
        data = (b"RIFF" + struct.pack("<I", 36 + len(pcm)) + b"WAVEfmt " +
                struct.pack("<IHHIIHH", 16, 1, 2, rate, rate * 4, 4, 16) + b"data" + struct.pack("<I", len(pcm)) + pcm)
    else:
        rate_bytes = struct.pack(">HQ", 16383 + 15, rate << 48)  # 44100 < 2^16
        comm = struct.pack(">hIh", 2, frames, 16) + rate_bytes
        data = (b"FORM" + struct.pack(">I", 4 + 8 + len(comm) + 16 + len(pcm)) + b"AIFF" + b"COMM" +
                struct.pack(">I", len(comm)) + comm + b"SSND" + struct.pack(">III", 8 + len(pcm), 0, 0) + pcm)
    handle, path = tempfile.mkstemp(suffix="." + kind)
    try:
        with os.fdopen(handle, "wb") as f:
            f.write(data)
        audio = (WAVE if kind == "wav" else AIFF)(path)
        audio.add_tags()
        audio.tags.add(TIT2(encoding=3, text=[tags["title"]]))
        audio.tags.add(TPE1(encoding=3, text=[tags["artist"]]))
        audio.tags.add(TALB(encoding=3, text=[tags["album"]]))
        audio.tags.add(TRCK(encoding=3, text=[tags["number"]]))
        audio.tags.add(TCON(encoding=3, text=[tags["genre"]]))
        audio.tags.add(TDRC(encoding=3, text=[tags["year"]]))
        audio.tags.add(APIC(encoding=3, mime="image/png", type=3, desc="Cover", data=png_picture(64, 64)))
        audio.save()
        with open(path, "rb") as f:
            return f.read()
    finally:
        os.remove(path)


def flac_of(wav, tags):
    """The samples of a WAV file as FLAC (sox, libFLAC: the same bytes for the same
    samples), tagged with mutagen."""
    from mutagen.flac import FLAC, Picture
    folder = tempfile.mkdtemp()
    try:
        source, path = os.path.join(folder, "tone.wav"), os.path.join(folder, "tone.flac")
        with open(source, "wb") as f:
            f.write(wav)
        subprocess.run(["sox", source, path], check=True, capture_output=True)
        audio = FLAC(path)
        audio.clear()
        for name, key in (("title", "title"), ("artist", "artist"), ("album", "album"), ("tracknumber", "number"),
                          ("genre", "genre"), ("date", "year")):
            audio[name] = tags[key]
        picture = Picture()
        picture.type, picture.mime, picture.desc, picture.data = 3, "image/png", "Cover", png_picture(64, 64)
        picture.width, picture.height, picture.depth = 64, 64, 24
        audio.add_picture(picture)
        audio.save()
        with open(path, "rb") as f:
            return f.read()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def track_file(order_id, index):
    """The bytes of a track made here, or None for a track of another kind."""
    album, entry = track_at(order_id, index)
    if "synth" not in entry:
        return None
    with SYNTH_LOCK:
        if (order_id, index) not in SYNTH:
            kind, frequency = entry["synth"]
            SYNTH[(order_id, index)] = synth_audio(kind, frequency, SYNTH_SECONDS, dict(
                title=entry["vsong_title"], artist=album["artist_name"], album=album["valbum_title"],
                number=entry["track_number"], genre=album["genre"], year=album["year"]))
        return SYNTH[(order_id, index)]


def track_size(order_id, index):
    made = track_file(order_id, index)
    return len(made) if made is not None else int(track_at(order_id, index)[1]["size"])


def track_at(order_id, index):
    """(album, track entry) of a track of an order, by its place in the order."""
    flat = [(album, entry) for album in ORDERS[order_id] for entry in album["tracks"]]
    return flat[index]


def file_key(order_id, index):
    return "%d-%d" % (order_id, index)


# ---- Replies (also written as fixtures) ----

def open_orders_reply(order_id=None, error=None):
    if order_id is not None:
        return '<?xml version="1.0" encoding="UTF-8"?>\n<order>%d</order>\n' % order_id
    if error is None:
        return '<?xml version="1.0" encoding="UTF-8"?>\n<noorder/>\n'
    return '<?xml version="1.0" encoding="UTF-8"?>\n<error>%s</error>\n' % escape(error)


def order_tracks_reply(order_id, files_base):
    """The stream_xml reply; track paths are files_base + the track's key, and "{server}" in
    an artwork address the server's own address."""
    server = files_base.split("/store-files/")[0] + "/"
    out = ['<?xml version="1.0" encoding="UTF-8"?>\n<order_master>\n <order_id>%d</order_id>\n'
           ' <order_detail>\n  <albums>\n' % order_id]
    index = 0
    for album in ORDERS[order_id]:
        out.append("   <album>\n")
        # The album texts stand in a different order than the client asks for them.
        for name in ("genre", "valbum_title", "artist_name", "year", "sampling_frequency"):
            out.append("    <%s>%s</%s>\n" % (name, escape(album[name]), name))
        out.append("    <tracks>\n")
        for entry in album["tracks"]:
            out.append("     <track>\n")
            out.append("      <path>%s</path>\n" % escape(files_base + file_key(order_id, index)))
            for name in ("file_name", "size", "vsong_title", "duration", "format", "convert", "track_number"):
                value = str(track_size(order_id, index)) if name == "size" else entry[name]
                # A title with a line break the store's pages left in: a literal "<br>".
                text = escape(value).replace("&lt;br&gt;", "<br>")
                out.append("      <%s>%s</%s>\n" % (name, text, name))
            out.append("      <valbum_title>%s</valbum_title>\n" % escape(album["valbum_title"]))
            if entry["uits"]:
                out.append("      <uits_metadata>%s</uits_metadata>\n" %
                           escape(uits(order_id, index, entry["vsong_title"])))
            out.append("     </track>\n")
            index += 1
        out.append("    </tracks>\n")
        out.append("    <artwork>%s</artwork>\n" % escape(album["artwork"].replace("{server}", server)))
        out.append("   </album>\n")
    out.append("  </albums>\n </order_detail>\n</order_master>\n")
    return "".join(out)


def duration_seconds(text):
    """Hours, minutes and seconds by colons (or fewer parts) to the nearest second."""
    if not text:
        return 0
    parts = [float(part) for part in text.split(":")[:3]]
    seconds = 0.0
    for part in parts:
        seconds = seconds * 60 + part
    return int(seconds + 0.5)


def expected_tracks(order_id, files_base):
    """The records the client must read from order_tracks_reply, in order."""
    records = []
    index = 0
    for album in ORDERS[order_id]:
        for entry in album["tracks"]:
            lossless = entry["format"].lower() in ("flac", "wav", "aif", "aiff")
            records.append(dict(
                path=files_base + file_key(order_id, index), file_name=entry["file_name"],
                size=int(entry["size"]), valbum_title=album["valbum_title"],
                vsong_title=entry["vsong_title"].replace("<br>", " "), duration=duration_seconds(entry["duration"]),
                format=entry["format"], convert=entry["convert"], track_number=int(entry["track_number"]),
                uits_metadata=uits(order_id, index, entry["vsong_title"]) if entry["uits"] else "",
                genre=album["genre"], artist_name=album["artist_name"], year=album["year"],
                artwork=album["artwork"], kind=1 if lossless else 2,
                sampling_frequency=album["sampling_frequency"] if lossless else ""))
            index += 1
    return records


def track_of_key(key):
    order_id, _, index = key.partition("-")
    return track_at(int(order_id), int(index))[1]


# ---- Release channels ----

RELEASE_FILE = "QuaveraDownloader9001.exe"
RELEASE_VERSION = "9.0.1"
UP_TO_DATE_MESSAGE = "Quavera Downloader is up to date.\nEnjoy your music!"


MEDIA = None  # the build's fixtures folder, set by the server


def installer_bytes(scenario):
    name = {"unsigned": None, "untrusted": "OVTestInstallerSigned.exe"}.get(scenario, "OVTestInstallerTrusted.exe")
    if name and MEDIA:
        try:
            with open(os.path.join(MEDIA, "downloader", name), "rb") as f:
                return f.read()
        except OSError:
            pass
    return track_bytes("release-" + scenario, RELEASE_FILE, 40000)


def release_index(scenario, channel):
    """The index.xml text of a channel, or None for a missing one."""
    entry_version = RELEASE_VERSION
    message = ""
    if scenario == "same":
        entry_version, message = "1.0.0.1", UP_TO_DATE_MESSAGE
    if scenario == "samequiet":
        entry_version = "1.0.0.1"
    if scenario == "betafail" and channel == "beta":
        return None
    version_attribute = {"fallback2": ' version="2"', "nofallbackversion": ""}.get(scenario, ' version="1"')
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<Index%s>" % version_attribute,
             "  <Entry><Name>Other Product</Name><Platform>Windows</Platform><Version>99.0</Version>"
             "<URL>other.exe</URL></Entry>",
             "  <Entry>", "    <Name>quavera downloader</Name>", "    <Platform>windows</Platform>",
             "    <Version>%s</Version>" % entry_version, "    <URL>%s</URL>" % RELEASE_FILE]
    lines += ["    <UpToDateMessage>%s</UpToDateMessage>" % escape(message),
              "    <UpToDateMessageURL>https://www.quavera.example/news</UpToDateMessageURL>",
              "  </Entry>", "</Index>", ""]
    return "\n".join(lines)


# ---- The server side ----

def handle(handler):
    """Answers a /store/, /store-files/ or /releases/ request; False when the path is none of them."""
    path = handler.path_only
    scheme = "https" if handler.is_tls() else "http"
    host = handler.headers.get("Host") or "127.0.0.1"
    parts = [part for part in path.split("/") if part]
    if not parts or parts[0] not in ("store", "store-files", "releases"):
        return False
    query = {name: values[0] for name, values in handler.query.items()}
    if parts[0] == "store-files" and len(parts) == 3:
        key = urllib.parse.unquote(parts[2])
        entry = track_of_key(key)
        if "synth" in entry:
            order_id, _, index = key.partition("-")
            handler.send_file_bytes(track_file(int(order_id), int(index)), RATES.get(parts[1], 0))
            return True
        if "pattern" in entry:
            handler.send_pattern_bytes(int(entry["size"]), key)
            return True
        if "media" in entry:
            if not MEDIA:
                handler.send_body(404, b"no media folder\n", "text/plain")
                return True
            with open(os.path.join(MEDIA, *entry["media"].split("/")), "rb") as f:
                handler.send_file_bytes(f.read())
            return True
        handler.send_file_bytes(track_bytes(parts[1], parts[2], int(entry["size"])))
        return True
    if parts[0] == "releases" and len(parts) >= 3:
        scenario = parts[1]
        if parts[2] == "base.txt":
            handler.send_body(200, ("%s://%s/releases/%s/" % (scheme, host, scenario)).encode(), "text/plain")
            return True
        if parts[-1] == "index.xml":
            channel = parts[2]
            if channel == "beta" and (len(parts) != 5 or parts[3] != "Beta2023"):
                handler.send_body(404, b"no such channel\n", "text/plain")
                return True
            text = release_index(scenario, channel)
            if text is None:
                handler.send_body(404, b"no such channel\n", "text/plain")
            else:
                handler.send_body(200, text.encode("utf-8"), "text/xml")
            return True
        if parts[-1] == RELEASE_FILE:
            handler.send_file_bytes(installer_bytes(scenario))
            return True
        handler.send_body(404, b"not found\n", "text/plain")
        return True
    if parts[0] == "store" and len(parts) >= 4:
        scenario, session, script = parts[1], parts[2], parts[-1]
        if scenario not in SCENARIOS:
            handler.send_body(404, b"no such store\n", "text/plain")
            return True
        account, orders = SCENARIOS[scenario]
        user, password = ACCOUNTS[account]
        login = login_hash(user, password)
        completed = STATE.setdefault((scenario, session), set())
        files_base = "%s://%s/store-files/%s/" % (scheme, host, scenario)
        if script == "openOrders.php":
            if scenario in REFUSALS:
                body = open_orders_reply(error=REFUSALS[scenario])
            elif query.get("uid") != user or query.get("hashid") != login:
                body = open_orders_reply(error="Invalid username or password.")
            else:
                waiting = [order for order in orders if order not in completed]
                body = open_orders_reply(order_id=waiting[0]) if waiting else open_orders_reply()
            handler.send_body(200, body.encode("utf-8"), "text/xml; charset=utf-8")
        elif script == "stream_xml.php":
            try:
                order_id = int(query.get("oid", ""))
            except ValueError:
                order_id = 0
            if query.get("hash") != login or order_id not in orders or order_id not in ORDERS:
                handler.send_body(200, b"<error>Unknown order.</error>", "text/xml")
            else:
                handler.send_body(200, order_tracks_reply(order_id, files_base).encode("utf-8"),
                                  "text/xml; charset=utf-8")
        elif script == "orderComplete.php":
            if scenario == "slowreport":
                time.sleep(SLOW_REPORT_SECONDS)
            order_id = query.get("orderid", "")
            accepted = order_id.isdigit() and int(order_id) in orders and \
                query.get("uid") in accepted_order_complete_hashes(user, login, int(order_id))
            if accepted:
                completed.add(int(order_id))
            handler.send_body(200, b"..1..\n" if accepted else b"..0..\n", "text/plain")
        else:
            handler.send_body(404, b"no such script\n", "text/plain")
        return True
    handler.send_body(404, b"not found\n", "text/plain")
    return True


def write_fixtures(folder, files_base="https://files.quavera.example/"):
    """The replies and what the client must read from them, for the offline tests."""
    import os
    os.makedirs(folder, exist_ok=True)

    def write(name, text):
        with open(os.path.join(folder, name), "w", encoding="utf-8", newline="") as f:
            f.write(text)

    write("store_open_orders_order.xml", open_orders_reply(order_id=5001))
    write("store_open_orders_noorder.xml", open_orders_reply())
    write("store_open_orders_error.xml", open_orders_reply(error="Your account is locked.  Call us."))
    for order_id in ORDERS:
        if any("synth" in entry or "pattern" in entry for album in ORDERS[order_id] for entry in album["tracks"]):
            continue  # the program's run and the benchmark: bytes made only when served
        write("store_order_tracks_%d.xml" % order_id, order_tracks_reply(order_id, files_base))
        # One "name=value" line per field, a blank line after each record.
        write("store_order_tracks_%d.txt" % order_id,
              "".join("".join("%s=%s\n" % (name, value) for name, value in record.items()) + "\n"
                      for record in expected_tracks(order_id, files_base)))
    write("store_salt.txt", STORE_SALT)
    # Login hashes by Python's own MD5 over UTF-8 bytes: user, password, hash per line.
    pairs = list(ACCOUNTS.values()) + [("", "only password"), ("only user", ""), ("", "")]
    write("store_login_hashes.txt", "".join("%s\t%s\t%s\n" % (user, password, login_hash(user, password) if user + password else "")
                                            for user, password in pairs))
    write("store_token.txt", STORE_TOKEN)
    for scenario in ("newer", "same"):
        write("release_index_%s.xml" % scenario, release_index(scenario, "stable"))
