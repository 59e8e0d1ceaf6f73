#!/usr/bin/env python3
"""Fixtures of the skin image lists: the small-icon descriptions and strips of the default
and the custom resources, and group pictures of known sizes and cell colours.

Every cell is one solid colour, so a test can tell cells apart by one pixel:
    lists_default_SmallIcons.png   4 cells of 16 x 16: red, green, blue, white
    lists_custom_SmallIcons.png    2 cells of 16 x 16: yellow, magenta
    lists_default_Images.xml       Play 0, Stop 1, Pause 2
    lists_custom_Images.xml        Stop 1 (magenta replaces green), Eject 0 (yellow, new)
    lists_Toolbar.png              5 square cells of 100 x 100 (500 x 100)
    lists_Banner.png               one picture of 300 x 40
    lists_SystemIcons.png          4 cells of 48 x 48 (192 x 48)
    lists_SystemIcons_short.png    4 cells of 40 x 40 (160 x 40)
    lists_Tabs.png                 3 cells of 44 x 36 (132 x 36): twice the 22 x 18 cells
The PNG files are written byte by byte with zlib from the standard library.
"""
import os
import struct
import sys
import zlib

COLOURS = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255), (255, 255, 0), (255, 0, 255),
           (0, 255, 255), (128, 64, 0)]


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def strip(path, cell_width, cell_height, colours):
    width = cell_width * len(colours)
    rows = []
    for _ in range(cell_height):
        row = b"\x00"
        for colour in colours:
            row += bytes(colour + (255,)) * cell_width
        rows.append(row)
    header = struct.pack(">IIBBBBB", width, cell_height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    strip(os.path.join(out, "lists_default_SmallIcons.png"), 16, 16, COLOURS[0:4])
    strip(os.path.join(out, "lists_custom_SmallIcons.png"), 16, 16, [COLOURS[4], COLOURS[5]])
    with open(os.path.join(out, "lists_default_Images.xml"), "w") as f:
        f.write('<?xml version="1.0"?>\n<Images>\n  <Play>0</Play>\n  <Stop>1</Stop>\n  <Pause>2</Pause>\n</Images>\n')
    with open(os.path.join(out, "lists_custom_Images.xml"), "w") as f:
        f.write('<?xml version="1.0"?>\n<Images>\n  <Stop>1</Stop>\n  <Eject>0</Eject>\n</Images>\n')
    strip(os.path.join(out, "lists_Toolbar.png"), 100, 100, COLOURS[0:5])
    strip(os.path.join(out, "lists_Banner.png"), 300, 40, [COLOURS[6]])
    strip(os.path.join(out, "lists_SystemIcons.png"), 48, 48, COLOURS[0:4])
    strip(os.path.join(out, "lists_SystemIcons_short.png"), 40, 40, COLOURS[0:4])
    strip(os.path.join(out, "lists_Tabs.png"), 44, 36, COLOURS[0:3])


if __name__ == "__main__":
    main()
