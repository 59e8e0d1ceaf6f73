"""Fixtures for the XML document's text files and the XMLPH reader, written by
Python's own codecs and ElementTree as an independent oracle."""
import os
import sys
import xml.etree.ElementTree as ET

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def write(name, data):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


# Text files with each byte-order mark.
text = '<r a="Gr\u00fc\u00dfe">\U0001F3B5 \u20ac &amp; x</r>\r\n'
write("xml_textfile_utf8.txt", text.encode("utf-8"))
write("xml_textfile_utf8_bom.txt", b"\xef\xbb\xbf" + text.encode("utf-8"))
write("xml_textfile_utf16_bom.txt", b"\xff\xfe" + text.encode("utf-16-le"))
write("xml_textfile_mark_only.txt", b"\xff\xfe")
write("xml_textfile_empty.txt", b"")

# An XMLPH text as ElementTree writes it, and the pairs it holds (one pair a line,
# name and value separated by U+001F).
pairs = [
    ("Text", "Downloading"),
    ("Quote\"And'Apostrophe", "a < b && c > d"),
    ("Music \U0001F3B5", "\U0001F3B5 \u20ac \u00e9"),
    ("Empty", ""),
    ("Spaces", "  two  "),
]
root = ET.Element("XMLPH", version="1.0")
for name, value in pairs:
    item = ET.SubElement(root, "Item", Name=name)
    item.text = value
write("xmlph_python.xml", ET.tostring(root, encoding="unicode").encode("utf-8"))
write("xmlph_python_pairs.txt",
      "".join(name + "\x1f" + value + "\n" for name, value in pairs).encode("utf-8"))
