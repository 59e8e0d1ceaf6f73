#!/usr/bin/env python3
"""Writes a corpus of well-formed XML documents and, for each, what Python's
xml.etree.ElementTree reads from it, for the XML document tests.

Usage: gen_xml.py OUTPUT_FOLDER

For every document NAME the folder receives NAME.xml (UTF-8, LF line ends) and
NAME.dump.txt, one line per item in document order:
    E <depth> <name>          an element (depth 0 = the root)
    A <name> <value>          one of its attributes, in document order
    T <text>                  its text, written only for elements without children
Every <name>, <value> and <text> is written as UTF-16 code units, four lower-case
hexadecimal digits each ("-" for the empty text), so that characters beyond the
Basic Multilingual Plane appear as the surrogate pairs a UTF-16 reader holds.
"""

import os
import random
import sys
import xml.etree.ElementTree as ET


def utf16_hex(text):
    if not text:
        return "-"
    data = text.encode("utf-16-le")
    return "".join("%02x%02x" % (data[i + 1], data[i]) for i in range(0, len(data), 2))


def dump(root):
    lines = []

    def walk(element, depth):
        lines.append("E %d %s" % (depth, utf16_hex(element.tag)))
        for name, value in element.attrib.items():
            lines.append("A %s %s" % (utf16_hex(name), utf16_hex(value)))
        children = list(element)
        if not children:
            lines.append("T %s" % utf16_hex(element.text or ""))
        for child in children:
            walk(child, depth + 1)

    walk(root, 0)
    return "\n".join(lines) + "\n"


WORDS = [
    "Love", "Night", "Café", "Über", "Straße", "Sommer", "Rock & Roll", "Blue <Moon>",
    "\"Quoted\"", "It's", "日本語", "Ελληνικά", "Русский", "emoji 😀", "𝄞 clef", "naïve",
    "Björk", "Sigur Rós", "A/B", "50% off", "tab\there", "two\nlines",
]


def store_reply(rng):
    """A store web-service reply: albums with a few hundred tracks."""
    root = ET.Element("StoreReply", {"status": "ok", "version": "2.1"})
    ET.SubElement(root, "Session").text = "A1B2-C3D4"
    albums = ET.SubElement(root, "Albums", {"count": "30"})
    track_id = 1
    for a in range(30):
        album = ET.SubElement(albums, "Album", {
            "id": str(1000 + a),
            "title": " ".join(rng.choice(WORDS) for _ in range(2)),
        })
        ET.SubElement(album, "Artist").text = rng.choice(WORDS)
        ET.SubElement(album, "Cover", {"url": "http://img.example.com/c?id=%d&size=200" % a})
        tracks = ET.SubElement(album, "Tracks")
        for _ in range(rng.randint(8, 14)):
            track = ET.SubElement(tracks, "Track", {
                "id": str(track_id),
                "duration": str(rng.randint(60, 600)),
                "explicit": rng.choice(["true", "false"]),
            })
            ET.SubElement(track, "Title").text = " ".join(rng.choice(WORDS) for _ in range(3))
            ET.SubElement(track, "Price", {"currency": "EUR"}).text = "%d.%02d" % (rng.randint(0, 2), rng.randint(0, 99))
            ET.SubElement(track, "Url").text = "http://dl.example.com/t?id=%d&fmt=mp3&q=%s" % (track_id, rng.choice(["hi", "lo"]))
            if rng.random() < 0.3:
                ET.SubElement(track, "Empty")
            track_id += 1
    return ET.tostring(root, encoding="unicode")


def settings_export(rng):
    """A settings export: nodes of named, typed values."""
    root = ET.Element("Settings", {"version": "3", "product": "Vireo"})
    for n in range(12):
        node = ET.SubElement(root, "Node", {"name": "Properties %d" % n})
        for v in range(rng.randint(3, 9)):
            kind = rng.choice(["string", "int", "bool", "path"])
            if kind == "int":
                text = str(rng.randint(-100000, 100000))
            elif kind == "bool":
                text = rng.choice(["0", "1"])
            elif kind == "path":
                text = "C:\\Users\\Jörg\\Music\\%s\\" % rng.choice(WORDS).replace("\n", " ")
            else:
                text = rng.choice(WORDS)
            value = ET.SubElement(node, "Value", {"name": "File Location - Item %d" % v, "type": kind})
            value.text = text
        ET.SubElement(node, "Flags", {"hidden": "1", "note": rng.choice(WORDS)})
    header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    return header + ET.tostring(root, encoding="unicode").replace("><Node", ">\n<Node")


# Written by hand: constructs that ElementTree's writer never produces.
MIXED = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<!DOCTYPE catalog [
  <!ELEMENT catalog ANY>
  <!-- a comment inside the internal subset -->
]>
<?xml-stylesheet type="text/xsl" href="style.xsl"?>
<catalog lang='en' version="1">
  <!-- a comment at the top -->
  <code><![CDATA[if (a < b && c > d) { s = "]]"; }]]></code>
  <entities>Tom &amp; Jerry &lt;3 &gt; &quot;q&quot; &apos;a&apos;</entities>
  <numeric>&#65;&#x42;&#99; &#x20AC; &#8364; &#x1F600; &#128512; &#x10FFFF;</numeric>
  <astral>😀 𝄞 𠜎 mixed with BMP é ü ß</astral>
  <commented>before<!-- hidden -->after</commented>
  <withpi>x<?target some data?>y</withpi>
  <cdatamix>text <![CDATA[<raw> & ]]> tail</cdatamix>
  <empty/>
  <emptyspaced attr="v" />
  <pair></pair>
  <under_score _a="1" a.b="2" a-b="3">names</under_score>
  <quotes a="it's" b='say "hi"' c="&lt;&amp;&gt;" d="&#x1F600;" e="&#10;"/>
  <gt a="1 > 0">value</gt>
  <deep><l1><l2><l3><l4><l5 leaf="yes">bottom</l5></l4></l3></l2></l1></deep>
  <spaces>  padded text  </spaces>
</catalog>
"""


def many_elements():
    """More records than one table segment holds."""
    parts = ["<many>"]
    for g in range(140):
        parts.append("<g n=\"%d\">" % g)
        parts.extend("<i v=\"%d\"/>" % (g * 500 + i) for i in range(500))
        parts.append("</g>\n")
    parts.append("</many>\n")
    return "".join(parts)


def nested(depth):
    return "".join("<n%d>" % (i % 7) for i in range(depth)) + "core" + \
        "".join("</n%d>" % (i % 7) for i in reversed(range(depth))) + "\n"


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    rng = random.Random(20240305)
    documents = {
        "xml_store": store_reply(rng),
        "xml_settings": settings_export(rng),
        "xml_mixed": MIXED,
        "xml_many": many_elements(),
        "xml_nested": nested(300),
    }
    for name, text in documents.items():
        data = text.encode("utf-8")
        with open(os.path.join(out, name + ".xml"), "wb") as f:
            f.write(data)
        root = ET.fromstring(data)
        with open(os.path.join(out, name + ".dump.txt"), "w", encoding="utf-8", newline="\n") as f:
            f.write(dump(root))


if __name__ == "__main__":
    main()
