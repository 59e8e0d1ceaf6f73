"""Expected readings of edit-field mark-up, by Python's html.parser.

Random texts in the field's mark-up subset (b, i, u, font with size and color, a with
href and title, "<br />", the entities &quot; &amp; &lt; &gt; in lower or upper case, a
bare ampersand, an unknown entity, line breaks in the text) are read by HTMLParser with
character references converted: the produced text (line breaks in the data dropped,
br tags as a line feed) and the opening tags with their attributes in order.

One case per line, fields separated by tabs: the mark-up, the plain text, and the opening
tags as name=attr:value,attr:value;... Each field escapes backslash, tab, CR, LF and
every character outside printable ASCII as \\uXXXX.
"""
import os
import random
import sys
from html.parser import HTMLParser


class Reader(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.text = []
        self.tags = []

    def handle_starttag(self, tag, attrs):
        if tag == "br":
            self.text.append("\n")
            return
        self.tags.append((tag, attrs))

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)

    def handle_data(self, data):
        self.text.append(data.replace("\r", "").replace("\n", ""))


def escape(text):
    out = []
    for c in text:
        if c == "\\" or c == "\t" or not (" " <= c <= "~"):
            out.append("\\u%04X" % ord(c))
        else:
            out.append(c)
    return "".join(out)


WORDS = ["alpha", "Beta", "gamma 7", "x", "  ", "song", "Ünïcödé", "naïve", "12", "a-b", "\u25cf"]
ENTITIES = ["&quot;", "&amp;", "&lt;", "&gt;", "&QUOT;", "&AMP;", "&LT;", "&GT;", "& ", "&zz;"]


def random_tag(rng):
    kind = rng.choice(["b", "i", "u", "font", "a", "B", "I"])
    attrs = []
    if kind == "font":
        if rng.random() < 0.7:
            attrs.append(("size", rng.choice(["75%", "100%", "150%", "120"])))
        if rng.random() < 0.7:
            attrs.append(("color", rng.choice(["ff0000", "00FF00", "0000ff", "ff00"])))
    elif kind == "a":
        attrs.append(("href", rng.choice(["https://quavera.example/", "store.example/x?y=1"])))
        if rng.random() < 0.5:
            attrs.append(("title", rng.choice(["Open the store", "A title"])))
    return kind, attrs


def random_markup(rng):
    parts = []
    stack = []
    for _ in range(rng.randint(1, 14)):
        roll = rng.random()
        if roll < 0.3:
            parts.append(rng.choice(WORDS))
        elif roll < 0.45:
            parts.append(rng.choice(ENTITIES))
        elif roll < 0.55:
            parts.append("<br />")
        elif roll < 0.6:
            parts.append(rng.choice(["\r\n", "\n"]))
        elif roll < 0.8 or not stack:
            name, attrs = random_tag(rng)
            parts.append("<" + name + "".join(' %s="%s"' % pair for pair in attrs) + ">")
            stack.append(name)
        else:
            parts.append("</" + stack.pop() + ">")
    while stack:
        parts.append("</" + stack.pop() + ">")
    return "".join(parts)


def main():
    folder = sys.argv[1]
    rng = random.Random(6111)
    lines = []
    for _ in range(300):
        markup = random_markup(rng)
        reader = Reader()
        reader.feed(markup)
        reader.close()
        tags = ";".join(name + "=" + ",".join("%s:%s" % (k, v) for k, v in attrs) for name, attrs in reader.tags)
        lines.append("\t".join([escape(markup), escape("".join(reader.text)), escape(tags)]))
    with open(os.path.join(folder, "edit_markup.txt"), "w", encoding="utf-8", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
