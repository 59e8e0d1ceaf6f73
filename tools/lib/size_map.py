#!/usr/bin/env python3
"""The size map of a linked program or library: what its linker map (-Wl,-Map, which the
shipped build writes beside each file it ships) says each library and object brought
into it, largest first, with the output sections they fill.

    size_map.py MAPFILE [COUNT]

COUNT lines (default 12). Sizes are those of the input sections the link kept, less the
debugging sections, which the package strips with the symbols; the linker's own tables
(relocations, exports) count as "linker". Python's standard library.
"""
import collections
import re
import sys

# An input section line: " .text.name  0x00401000  0x1234 /path/libcore.a(file.obj)"; a
# section name too long for its column stands on a line of its own, the rest on the next.
SECTION = re.compile(r"^ (\S+)?\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")
LONG_NAME = re.compile(r"^ (\.\S+)$")
MEMBER = re.compile(r"(?:.*/)?([^/(]+)\((.*)\)$")


def output_section(name):
    """.text.Name -> .text, .rdata$zzz -> .rdata, .debug_info stays."""
    name = name.split("$")[0]
    for kind in (".text", ".rdata", ".data", ".bss", ".eh_frame", ".gcc_except_table", ".tls", ".ctors", ".dtors"):
        if name == kind or name.startswith(kind + "."):
            return kind
    return name


def read_map(path):
    with open(path, errors="replace") as stream:
        text = stream.read()
    start = text.find("Linker script and memory map")
    sizes = collections.Counter()
    sections = collections.defaultdict(collections.Counter)
    pending = None
    for line in text[start:].splitlines():
        match = SECTION.match(line)
        if match is None:
            long_name = LONG_NAME.match(line)
            pending = long_name.group(1) if long_name else None
            continue
        name = match.group(1) or pending
        pending = None
        size = int(match.group(3), 16)
        if not name or not size or name.startswith(("*", ".debug")):
            continue
        origin = match.group(4).strip()
        member = MEMBER.match(origin)
        group = member.group(1) if member else origin.rsplit("/", 1)[-1]
        if group == "dll stuff" or origin.startswith("linker"):
            group = "linker"
        sizes[group] += size
        sections[group][output_section(name)] += size
    return sizes, sections


def main():
    if len(sys.argv) not in (2, 3):
        raise SystemExit("usage: size_map.py MAPFILE [COUNT]")
    sizes, sections = read_map(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) == 3 else 12
    total = sum(sizes.values())
    print("%10d  all input sections of %s" % (total, sys.argv[1]))
    for group, size in sizes.most_common(count):
        parts = ", ".join("%s %d" % part for part in sections[group].most_common(4))
        print("%10d  %5.1f%%  %-22s %s" % (size, 100.0 * size / max(total, 1), group, parts))
    return 0


if __name__ == "__main__":
    sys.exit(main())
