"""JSON documents written by Python's json module, with the tree a reader must build.

json_documents.txt holds one record per line, fields separated by tabs; every text is
written as its UTF-16 code units, four upper-case hexadecimal digits each, so that
line breaks, tabs and any other character survive the line format:
  D  text              a document (an object at the top, as the store's replies are)
  N  depth name value  one node of its tree, in document order (a node's children
                       follow it); depth 0 is a member of the top object. An object
                       member's name is its key, an array element's its index ("0",
                       "1", ...). Strings are decoded; numbers, true and false are the
                       literal text json.dumps wrote; null, objects and arrays have an
                       empty value.

The documents are seeded random trees (keys and strings with quotes, backslashes,
control characters, non-ASCII and non-BMP characters; integers, floats in every form
repr gives; nested and empty objects and arrays), each written compact, spaced,
indented with spaces and with tabs, and with or without ensure_ascii (\\uXXXX escapes,
surrogate pairs for characters beyond U+FFFF).
"""
import json
import os
import random
import sys


def units_hex(text):
    data = text.encode("utf-16-be", "surrogatepass")
    return "".join("%02X%02X" % (data[i], data[i + 1]) for i in range(0, len(data), 2))


ALPHABET = (
    list("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 _-.:,;{}[]")
    + ['"', "\\", "/", "\t", "\n", "\r", "\b", "\f", "\x00", "\x01", "\x1f", "\x7f"]
    + ["\u00e9", "\u00fc", "\u00df", "\u20ac", "\u4e2d", "\ufffd", "\U0001F600", "\U00010000"]
)


def random_text(rng, limit):
    return "".join(rng.choice(ALPHABET) for _ in range(rng.randint(0, limit)))


def random_number(rng):
    kind = rng.randint(0, 5)
    if kind == 0:
        return rng.randint(-1000, 1000)
    if kind == 1:
        return rng.randint(-(1 << 62), 1 << 62)
    if kind == 2:
        return rng.uniform(-1e6, 1e6)
    if kind == 3:
        return rng.choice([0.0, -0.0, 1e-05, 1.5e300, -2.5e-300, 0.1, 123456789.0])
    if kind == 4:
        return rng.randint(0, 9) / 4
    return rng.random() * 10 ** rng.randint(-20, 20)


def random_value(rng, depth):
    kind = rng.randint(0, 9 if depth < 4 else 5)
    if kind <= 1:
        return random_text(rng, 12)
    if kind == 2:
        return random_number(rng)
    if kind == 3:
        return rng.choice([True, False])
    if kind == 4:
        return None
    if kind == 5:
        return random_number(rng)
    if kind <= 7:
        return random_object(rng, depth + 1)
    return [random_value(rng, depth + 1) for _ in range(rng.randint(0, 4))]


def random_object(rng, depth):
    members = {}
    for _ in range(rng.randint(0, 5)):
        members[random_text(rng, 8)] = random_value(rng, depth)
    return members


def tree_rows(value, depth, rows):
    items = value.items() if isinstance(value, dict) else ((str(i), v) for i, v in enumerate(value))
    for name, child in items:
        if isinstance(child, (dict, list)):
            rows.append((depth, name, ""))
            tree_rows(child, depth + 1, rows)
        elif child is None:
            rows.append((depth, name, ""))
        elif isinstance(child, str):
            rows.append((depth, name, child))
        else:
            rows.append((depth, name, json.dumps(child)))


STYLES = [
    dict(),
    dict(separators=(",", ":")),
    dict(indent=2),
    dict(indent="\t"),
    dict(indent=1, separators=(" , ", " : ")),
]


def main():
    out_dir = sys.argv[1]
    rng = random.Random(20261215)
    documents = [
        {},
        {"a": "x", "b": {"c": 1}},
        {"list": [{"k": 1}, {"k": 2}, {}], "empty": [], "none": {}},
        {"nested": [[1, 2], [], [[3]], [{"x": [4, 5]}]]},
        {"text": "quote \" backslash \\ slash / tab \t end", "n": None, "t": True, "f": 12.0},
    ]
    documents += [random_object(rng, 0) for _ in range(300)]
    lines = []
    for index, document in enumerate(documents):
        style = STYLES[index % len(STYLES)]
        ensure_ascii = (index // len(STYLES)) % 2 == 0
        text = json.dumps(document, ensure_ascii=ensure_ascii, **style)
        lines.append("D\t" + units_hex(text))
        rows = []
        tree_rows(document, 0, rows)
        for depth, name, value in rows:
            lines.append("N\t%d\t%s\t%s" % (depth, units_hex(name), units_hex(value)))
    # Escapes json.dumps never writes but readers meet: "\/", "\b", "\f", upper-case
    # hexadecimal digits.
    text = '{"s\\/lash":"a\\/b\\b\\f\\u00C9\\uD83D\\uDE00"}'
    lines.append("D\t" + units_hex(text))
    lines.append("N\t0\t%s\t%s" % (units_hex("s/lash"), units_hex("a/b\b\f\u00c9\U0001F600")))
    with open(os.path.join(out_dir, "json_documents.txt"), "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
