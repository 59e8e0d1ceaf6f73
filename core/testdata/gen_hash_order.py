"""Expected iteration orders of case-insensitive string maps.

A separate model of the chained table (buckets 2^k - 1, growth when the item count
would pass 2 x buckets + 2, rehash pushing nodes onto chain heads, appends at chain
ends) replays scenarios of adds and removes and writes, per scenario, the operations,
the key order a traversal must give and the final bucket count. Keys are ASCII so
that folding is plain lower-casing.
"""
import os
import sys


def text_hash(text):
    h = 0
    for c in text:
        h = (h * 65599 + ord(c.lower())) & 0xFFFFFFFF
    return h


class Table:
    def __init__(self):
        self.chains = []
        self.count = 0

    def _find(self, key):
        if not self.chains:
            return None
        chain = self.chains[text_hash(key) % len(self.chains)]
        for i, stored in enumerate(chain):
            if stored.lower() == key.lower():
                return chain, i
        return None

    def _resize(self, n):
        c = 8
        while c <= n:
            c *= 2
        fresh = [[] for _ in range(c - 1)]
        for chain in self.chains:
            for key in chain:
                fresh[text_hash(key) % (c - 1)].insert(0, key)
        self.chains = fresh

    def add(self, key):
        if self._find(key) is not None:
            return
        if not self.chains or self.count + 1 > 2 * len(self.chains) + 2:
            self._resize(self.count + 1)
        self.chains[text_hash(key) % len(self.chains)].append(key)
        self.count += 1

    def remove(self, key):
        found = self._find(key)
        if found is not None:
            chain, i = found
            del chain[i]
            self.count -= 1

    def order(self):
        return [key for chain in self.chains for key in chain]


def scenarios():
    words = ["Artist", "Title", "Album", "Genre", "Year", "Track", "Comment", "Composer",
             "Disc", "Encoder", "Copyright", "URL", "Publisher", "Lyrics", "Mood", "BPM",
             "Key", "Language", "Conductor", "Remixer", "Rating", "Label", "ISRC", "Barcode",
             "Catalog", "Grouping", "Subtitle", "Artwork", "Length", "Format"]
    yield "words", [("+", w) for w in words]
    yield "many", [("+", "Key%03d" % i) for i in range(300)]
    ops = [("+", "Item%02d" % i) for i in range(70)]
    ops += [("-", "item%02d" % i) for i in range(0, 70, 3)]
    ops += [("+", "Extra%d" % i) for i in range(12)]
    ops += [("+", "ITEM%02d" % i) for i in range(0, 30, 3)]
    ops += [("+", "item05"), ("-", "EXTRA3"), ("-", "missing")]
    yield "removal", ops
    yield "case", [("+", "Alpha"), ("+", "ALPHA"), ("+", "beta"), ("+", "BETA"),
                   ("+", "Gamma"), ("-", "gAMMA"), ("+", "gamma"), ("+", "")]


def main():
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    lines = []
    for key in ["", "a", "A", "abc", "ABC", "Artist", "Key042", "The Quick Brown Fox"]:
        lines.append("hash\t%s\t%d" % (key, text_hash(key)))
    for name, ops in scenarios():
        table = Table()
        for op, key in ops:
            table.add(key) if op == "+" else table.remove(key)
        lines.append("scenario\t" + name)
        lines.append("ops\t" + "|".join(op + key for op, key in ops))
        lines.append("order\t" + "|".join(table.order()))
        lines.append("buckets\t%d" % len(table.chains))
    with open(os.path.join(out_dir, "hash_order.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
