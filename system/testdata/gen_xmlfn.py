#!/usr/bin/env python3
"""Writes XMLFN texts made with Python's own XML escaping, for the filename tests.

Usage: gen_xmlfn.py OUTPUT_FOLDER

xmlfn_cases.txt holds, per case, the lines
    P <path>            the path
    N <name> <value>    one line per property
    X <xmlfn>           the XMLFN text
with every text written as UTF-16 code units, four lower-case hexadecimal digits each
("-" for the empty text). Texts without control characters and carriage returns are
parsed back with xml.etree.ElementTree here, so the file only holds XML that Python
reads as meant (an XML parser reads a raw carriage return as a line feed, and refuses
references to control characters, both of which XMLFN writes as they are).
"""

import os
import sys
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape

CONTROLS = {chr(c): "&#x%x;" % c for c in list(range(0, 9)) + [0x0B, 0x0C] + list(range(0x0E, 0x20))}


def escape_value(text):
    return escape(text, dict({'"': "&quot;"}, **CONTROLS))


def xmlfn(path, properties):
    text = '<XMLFN version="1.0"><Item Name="Filename">' + escape_value(path) + "</Item>"
    for name, value in properties:
        text += '<Item Name="' + escape_value(name) + '">' + escape_value(value) + "</Item>"
    return text + "</XMLFN>"


def utf16_hex(text):
    if not text:
        return "-"
    data = text.encode("utf-16-le", "surrogatepass")
    return "".join("%02x%02x" % (data[i + 1], data[i]) for i in range(0, len(data), 2))


CASES = [
    ("C:\\Music\\a.mp3", [("FileType", "mp3")]),
    ("C:\\A&B\\<x>.mp3", [("FileType", "mp3")]),
    ("\\\\nas\\share\\\"quoted\".flac", [("TVChannel", "12")]),
    ("http://host/a.mp3?x=1&y=2", [("FileType", "asf")]),
    ("D:\\Caf\u00e9 \u65e5\u672c\\\U0001F3B5.ogg", [("Title", "\u00e9t\u00e9 \U0001F3B5")]),
    ("C:\\x.mp3", [("PostExtensionData", "")]),
    ("C:\\apos'trophe.mp3", [("V", "it's <b> & \"c\"")]),
    ("C:\\tabs.mp3", [("V", "a\tb\nc\rd")]),
    ("C:\\control.mp3", [("V", "a\x01b\x1fc\x0bd")]),
    ("", [("Only", "value")]),
    ("C:\\two.mp3", [("FileType", "mp3"), ("TVChannel", "3")]),
    ("C:\\three.mp3", [("A", "1"), ("B", "<2>"), ("C", "&3")]),
    ("C:\\" + "long" * 200 + ".mp3", [("FileType", "mp3")]),
    # A name that would close its attribute and open a Filename item of its own when
    # written as it is: escaped, it stays one name.
    ("C:\\Music\\a.mp3", [('x"></Item><Item Name="Filename', "C:\\elsewhere.exe")]),
    ("C:\\b.mp3", [("a&b<c>", "v")]),
]


def main(output):
    os.makedirs(output, exist_ok=True)
    lines = []
    for path, properties in CASES:
        text = xmlfn(path, properties)
        raw = path + "".join(value for _, value in properties)
        if not any(c in CONTROLS or c == "\r" for c in raw):
            root = ET.fromstring(text)
            items = [(item.get("Name"), item.text or "") for item in root.findall("Item")]
            assert items == [("Filename", path)] + list(properties), (items, path, properties)
        lines.append("P " + utf16_hex(path))
        for name, value in properties:
            lines.append("N %s %s" % (utf16_hex(name), utf16_hex(value)))
        lines.append("X " + utf16_hex(text))
    with open(os.path.join(output, "xmlfn_cases.txt"), "w", encoding="ascii", newline="\n") as handle:
        handle.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
