#!/usr/bin/env python3
"""Writes description files of the file-type table ("FileAssociations.xml" format) and,
for each, what the table must read from it, worked out with Python's
xml.etree.ElementTree, for the file-type table tests.

Usage: gen_filetypes.py OUTPUT_FOLDER

The folder receives:
  filetypes_index.txt           one document name per line
  NAME.xml                      a description file
  NAME.expected.txt             what the table holds after reading it, no input
                                plug-ins registered and no product settings:
      L <list> <item>           the items of lists 0..14, in list and item order
      M <name> <types> <category>  the MIME entries in document order
      K <extension>             the known extensions (GetKnownExtensions)
      X <extension>             every extension (GetAllExtensions)
  filetypes_versions.txt        "<accepted 0|1> <file name>" for documents that only
                                differ in their "version" attribute

Every <item>, <name>, <types>, <category> and <extension> is written as UTF-16 code
units, four lower-case hexadecimal digits each ("-" for the empty text).

The table's reading rules, as the oracle applies them: the root must be "QZFA" with a
"version" of at least 1 (a missing one reads 0); each list comes from the first
element found by its path below the root; a list text is split at every ';' as
written (nothing trimmed, no item for an empty text or after a final ';'); the empty
text, "dat" and "mpp" (any case) are dropped from every list; list 0 is lists 1..6,
list 8 is a copy of list 7; MIME entries are the grandchildren of the first
"MimeAssociations": the "Name" attribute, the text and the enclosing element's name.
"""

import os
import random
import sys
import xml.etree.ElementTree as ET

LIST_PATHS = [
    None,
    "DescriptionTypes/Audio",
    "DescriptionTypes/Image",
    "DescriptionTypes/Video",
    "DescriptionTypes/Data",
    "DescriptionTypes/Playlist",
    "DescriptionTypes/Unknown",
    "DefaultFileTypes",
    None,
    "QZTypes",
    "IMGTypes",
    "DXTypes",
    "RPTypes",
    "QTTypes",
    "OTTypes",
]
KNOWN_LISTS = range(9, 15)
DROPPED = {"", "dat", "mpp"}


def utf16_hex(text):
    if not text:
        return "-"
    data = text.encode("utf-16-le")
    return "".join("%02x%02x" % (data[i + 1], data[i]) for i in range(0, len(data), 2))


def split_items(text):
    if not text:
        return []
    items = text.split(";")
    if items[-1] == "":
        items.pop()
    return items


def element_text(element):
    # Only an element without child elements has a text of its own.
    if element is None or len(element):
        return ""
    return element.text or ""


def parse_entry(entry):
    start = entry.find(" (")
    end = entry.find(")", start + 2) if start >= 0 else -1
    inner = entry[start + 2:end] if start >= 0 and end > start + 2 else entry
    return split_items(inner.replace(",", ";"))


def fold(text):
    return text.lower()


def collect(entries):
    seen, out = set(), []
    for entry in entries:
        for extension in parse_entry(entry):
            if fold(extension) not in seen:
                seen.add(fold(extension))
                out.append(extension)
    return out


def accepted_version(text):
    try:
        return float(text if text is not None else "0") >= 1
    except ValueError:
        return False


def expected(document_bytes):
    root = ET.fromstring(document_bytes)
    assert root.tag == "QZFA" and accepted_version(root.get("version"))
    lists = [[] for _ in range(15)]
    for index, path in enumerate(LIST_PATHS):
        if path is not None:
            lists[index] = split_items(element_text(root.find(path)))
    lists[8] = list(lists[7])
    lists = [[item for item in items if fold(item) not in DROPPED] for items in lists]
    lists[0] = [item for index in range(1, 7) for item in lists[index]]

    mime = []
    associations = root.find("MimeAssociations")
    if associations is not None:
        for category in associations:
            for entry in category:
                mime.append((entry.get("Name", ""), element_text(entry), category.tag))

    known_extensions = {fold(item) for index in KNOWN_LISTS for item in lists[index]}
    known = [entry for entry in lists[0] if any(fold(e) in known_extensions for e in parse_entry(entry))]

    lines = []
    for index, items in enumerate(lists):
        lines += ["L %d %s" % (index, utf16_hex(item)) for item in items]
    lines += ["M %s %s %s" % tuple(utf16_hex(part) for part in record) for record in mime]
    lines += ["K %s" % utf16_hex(extension) for extension in collect(known)]
    lines += ["X %s" % utf16_hex(extension) for extension in collect(lists[0])]
    return "\n".join(lines) + "\n"


# ---- Writing list texts in the ways a description file may spell them ----

WORDS = ["Audio", "Video", "Café", "Straße", "Ελληνικά", "Русский", "日本語", "Björk",
         "Rock & Roll", "<Live>", "\"Quoted\"", "It's", "𝄞 Score", "emoji 😀", "A, B",
         "Tab\there", "Two\nLines", "50%"]
EXTENSIONS = ["mp3", "ogg", "flac", "wav", "wma", "aac", "m4a", "ape", "mpc", "opus", "jpg", "png",
              "gif", "bmp", "avi", "mkv", "mp4", "mov", "mpg", "m3u", "pls", "xspf", "rss", "xml",
              "htm", "DAT", "Mpp", "dat", "MPP", "éàö", "жук", "a b", "x.y", "UPPER", "Mp3", "OGG"]
# Letter case is ignored as the product's string manager folds it: ASCII letters always,
# others as the C run time's locale says; so only ASCII letters differ in case here.


def escape_plainly(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def escape_by_reference(text):
    out = []
    for ch in text:
        if ch in "&<> \t\n" or ord(ch) > 127:
            out.append("&#%d;" % ord(ch) if ord(ch) % 2 else "&#x%X;" % ord(ch))
        else:
            out.append(ch)
    return "".join(out)


def spell(rng, text):
    """Element content whose text is exactly `text`: plain escapes, character
    references, CDATA sections and comments between the pieces."""
    pieces, at = [], 0
    while at < len(text):
        step = rng.randint(1, 12)
        pieces.append(text[at:at + step])
        at += step
    out = []
    for piece in pieces:
        way = rng.randrange(4)
        if not piece.strip(" \t\n"):
            # Between two pieces of markup, white space alone is a node of its own,
            # which the document reader leaves out of an element's text; the
            # description files the product ships never hold one.
            way = 1
        if way == 0 or "\r" in piece:
            out.append(escape_plainly(piece))
        elif way == 1:
            out.append(escape_by_reference(piece))
        elif way == 2 and "]]>" not in piece:
            out.append("<![CDATA[%s]]>" % piece)
        else:
            out.append(escape_plainly(piece) + "<!-- between -->")
    return "".join(out)


def description_entry(rng):
    kind = rng.randrange(10)
    extensions = [rng.choice(EXTENSIONS) for _ in range(rng.randint(1, 4))]
    separator = rng.choice([",", ";", ",", ", "])
    words = " ".join(rng.choice(WORDS) for _ in range(rng.randint(1, 3)))
    if kind == 0:
        return extensions[0]  # a bare extension
    if kind == 1:
        return "%s (%s" % (words, extensions[0])  # no closing parenthesis
    if kind == 2:
        return "%s ()" % words  # nothing between the markers
    if kind == 3:
        return "%s(%s)" % (words, extensions[0])  # no blank before the parenthesis
    if kind == 4:
        return "%s (%s) (%s)" % (words, extensions[0], extensions[-1])  # two groups
    return "%s (%s)" % (words, separator.join(extensions))


def list_text(rng, items):
    text = ";".join(items)
    if rng.randrange(4) == 0:
        text += ";"  # a final separator
    return text


def random_document(rng, entries_per_list, pretty):
    nl = "\n" if pretty else ""
    indent = "  " if pretty else ""
    parts = ['<?xml version="1.0" encoding="utf-8"?>', nl]
    parts.append('<QZFA version="%s" generator="gen_filetypes">%s' % (rng.choice(["1", "1.0", "1.5", "2"]), nl))
    parts.append(indent + "<DescriptionTypes>" + nl)
    for name in ["Audio", "Image", "Video", "Data", "Playlist", "Unknown"]:
        entries = [description_entry(rng) for _ in range(rng.randint(0, entries_per_list))]
        if rng.randrange(5) == 0:
            entries.insert(rng.randint(0, len(entries)), "")  # two adjacent separators
        parts.append("%s%s<%s>%s</%s>%s" % (indent, indent, name, spell(rng, list_text(rng, entries)), name, nl))
    parts.append(indent + "</DescriptionTypes>" + nl)
    defaults = [description_entry(rng) for _ in range(rng.randint(0, 6))]
    parts.append("%s<DefaultFileTypes>%s</DefaultFileTypes>%s" % (indent, spell(rng, list_text(rng, defaults)), nl))
    parts.append("%s<DefaultAssocFileTypes>Unused (unu)</DefaultAssocFileTypes>%s" % (indent, nl))
    for name in ["QZTypes", "IMGTypes", "DXTypes", "RPTypes", "QTTypes", "OTTypes"]:
        if rng.randrange(6) == 0:
            continue  # a missing list
        items = [rng.choice(EXTENSIONS) for _ in range(rng.randint(0, 8))]
        parts.append("%s<%s>%s</%s>%s" % (indent, name, spell(rng, list_text(rng, items)), name, nl))
    parts.append(indent + "<MimeAssociations>" + nl)
    for category in rng.sample(["Audio", "Video", "Playlist", "Data", "Image", "Other"], 4):
        parts.append("%s%s<%s>%s" % (indent, indent, category, nl))
        for _ in range(rng.randint(0, 5)):
            tag = rng.choice(["Type", "Entry", "T"])
            types = ";".join(rng.choice(["audio/mpeg", "audio/x-mpeg", "video/mp4", "application/rss+xml",
                                         "text/xml", "nodivider", "audio/x-ΩΩ"]) for _ in range(rng.randint(0, 3)))
            name = rng.choice(EXTENSIONS)
            parts.append('%s%s%s<%s Name="%s">%s</%s>%s' % (indent, indent, indent, tag,
                                                           escape_by_reference(name), spell(rng, types), tag, nl))
        parts.append("%s%s</%s>%s" % (indent, indent, category, nl))
    parts.append(indent + "</MimeAssociations>" + nl)
    parts.append("</QZFA>" + nl)
    return "".join(parts)


# A document laid out by hand: the rules a random one rarely meets.
LAYOUT = """<?xml version="1.0" encoding="utf-8"?>
<!-- The first element of each name counts; blanks and line ends inside list texts
     are part of the items. -->
<QZFA version="1.0">
  <QZTypes> mp3;ogg ;
flac</QZTypes>
  <QZTypes>second;list</QZTypes>
  <Audio>Not a description list (top)</Audio>
  <DescriptionTypes note="attributes are ignored">
    <Audio>One (a1);Two (b1,b2)</Audio>
    <Audio>Second Audio (ignored)</Audio>
    <Image/>
    <Video></Video>
    <Playlist>
      Pretty (m3u)
    </Playlist>
  </DescriptionTypes>
  <DefaultFileTypes>One (a1);;Two (b1,b2);</DefaultFileTypes>
  <IMGTypes>;</IMGTypes>
  <OTTypes>b2;A1</OTTypes>
  <MimeAssociations>
    <Audio>
      <Entry Name="a1">audio/a1;audio/x-a1</Entry>
      <Entry>audio/nameless</Entry>
      <Entry Name="empty"></Entry>
    </Audio>
    <Empty/>
    <Any-Name.Here>
      <X Name="b1">application/b1</X>
    </Any-Name.Here>
  </MimeAssociations>
  <MimeAssociations>
    <Audio><Entry Name="late">audio/late</Entry></Audio>
  </MimeAssociations>
</QZFA>
"""

VERSIONS = ["1", "1.0", "01", "1.", "1.5", "10", "2.25", "1e0", " 1", "inf", "0.9", "0.99", "0.999", "0", ".5", "-1", "nan", "NaN", "", None]


def main():
    out = sys.argv[1]
    rng = random.Random(20261214)
    documents = [
        ("filetypes_product", random_document(rng, 40, True).encode("utf-8")),
        ("filetypes_dense", random_document(rng, 12, False).encode("utf-8")),
        ("filetypes_sparse", random_document(rng, 2, True).encode("utf-8")),
        ("filetypes_layout", LAYOUT.encode("utf-8")),
        ("filetypes_utf16", random_document(rng, 8, True).replace('encoding="utf-8"', 'encoding="utf-16"')
         .encode("utf-16")),
    ]
    for name, data in documents:
        with open(os.path.join(out, name + ".xml"), "wb") as f:
            f.write(data)
        with open(os.path.join(out, name + ".expected.txt"), "w", encoding="utf-8", newline="\n") as f:
            f.write(expected(data))
    with open(os.path.join(out, "filetypes_index.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write("".join(name + "\n" for name, _ in documents))

    lines = []
    for number, version in enumerate(VERSIONS):
        name = "filetypes_version_%d.xml" % number
        attribute = ' version="%s"' % version if version is not None else ""
        data = ('<?xml version="1.0" encoding="utf-8"?>\n<QZFA%s><QZTypes>mp3</QZTypes></QZFA>\n'
                % attribute).encode("utf-8")
        root = ET.fromstring(data)
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        lines.append("%d %s" % (1 if accepted_version(root.get("version")) else 0, name))
    with open(os.path.join(out, "filetypes_versions.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
