#!/usr/bin/env python3
"""Image fixtures with known pixels for the image module's loading tests.

PNG, BMP and ICO files are written byte by byte here (zlib and struct from the standard
library); the JPEG comes from Pillow, which also decodes it to give the expected values.
Writes images_expected.txt: one line per checked pixel,
    file x y AARRGGBB tolerance
with the pixel premultiplied as the module stores it (channel * alpha / 255, rounded).
"""
import os
import struct
import sys
import zlib

from PIL import Image


def premultiplied(r, g, b, a):
    def scale(c):
        return (c * a + 127) // 255
    return (a << 24) | (scale(r) << 16) | (scale(g) << 8) | scale(b)


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, width, height, rows, colour_type):
    """rows: lists of pixel tuples (RGBA for type 6, RGB for type 2)."""
    raw = b"".join(b"\x00" + bytes(v for pixel in row for v in pixel) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    data = (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) +
            png_chunk(b"IDAT", zlib.compress(raw, 9)) + png_chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)
    return data


def bmp_dib(width, height, rows_top_first, with_mask):
    """A 32-bit BITMAPINFOHEADER DIB; for an icon the height is doubled and an AND mask
    (all zero: alpha decides) follows."""
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows_top_first) for (r, g, b, a) in row)
    mask = b""
    if with_mask:
        mask_row = ((width + 31) // 32) * 4
        mask = b"\x00" * (mask_row * height)
    header = struct.pack("<IiiHHIIiiII", 40, width, height * (2 if with_mask else 1), 1, 32, 0,
                         len(pixels) + len(mask), 0, 0, 0, 0)
    return header + pixels + mask


def write_bmp24(path, rows_top_first):
    height = len(rows_top_first)
    width = len(rows_top_first[0])
    row_size = (width * 3 + 3) // 4 * 4
    pixels = b""
    for row in reversed(rows_top_first):
        line = b"".join(bytes((b, g, r)) for (r, g, b) in row)
        pixels += line + b"\x00" * (row_size - len(line))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 0, 0, 0, 0)
    header = b"BM" + struct.pack("<IHHI", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def write_ico(path, images):
    """images: (size, rows) pairs, each an image of 32-bit pixels with alpha."""
    directory = b""
    blobs = b""
    offset = 6 + 16 * len(images)
    for size, rows in images:
        blob = bmp_dib(size, size, rows, True)
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob), offset)
        blobs += blob
        offset += len(blob)
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, len(images)) + directory + blobs)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    expected = []

    # PNG with alpha: opaque primaries, a half-transparent orange, a clear pixel.
    rgba = [
        [(255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 255, 255)],
        [(255, 128, 0, 128), (10, 20, 30, 0), (0, 0, 0, 255), (200, 100, 50, 64)],
        [(17, 34, 51, 255), (68, 85, 102, 200), (119, 136, 153, 1), (240, 240, 240, 255)],
    ]
    png = write_png(os.path.join(out, "image_rgba.png"), 4, 3, rgba, 6)
    for y, row in enumerate(rgba):
        for x, pixel in enumerate(row):
            tolerance = 0 if pixel[3] in (0, 255) else 1
            expected.append(("image_rgba.png", x, y, premultiplied(*pixel), tolerance))

    rgb = [[(12, 34, 56), (78, 90, 123)], [(255, 255, 0), (0, 128, 255)]]
    write_png(os.path.join(out, "image_rgb.png"), 2, 2, rgb, 2)
    for y, row in enumerate(rgb):
        for x, (r, g, b) in enumerate(row):
            expected.append(("image_rgb.png", x, y, premultiplied(r, g, b, 255), 0))

    # The same PNG cut short: WIC refuses it and the picture stays as it was.
    with open(os.path.join(out, "image_truncated.png"), "wb") as f:
        f.write(png[: len(png) // 2])
    with open(os.path.join(out, "image_not_an_image.png"), "wb") as f:
        f.write(b"This is text, not a picture.\n")

    bmp = [[(1, 2, 3), (250, 128, 7), (9, 9, 9)], [(100, 150, 200), (0, 0, 0), (255, 255, 255)]]
    write_bmp24(os.path.join(out, "image_24bit.bmp"), bmp)
    for y, row in enumerate(bmp):
        for x, (r, g, b) in enumerate(row):
            expected.append(("image_24bit.bmp", x, y, premultiplied(r, g, b, 255), 0))

    # JPEG of four 8 x 8 blocks, one colour each (4:4:4, best quality): each block's
    # inner pixels decode to its colour within a small error. Pillow's decoding of the
    # same file gives the values; decoders may differ by a step or two.
    colours = [(200, 30, 40), (30, 180, 60), (40, 60, 210), (128, 128, 128)]
    image = Image.new("RGB", (16, 16))
    for index, colour in enumerate(colours):
        left, top = (index % 2) * 8, (index // 2) * 8
        for y in range(top, top + 8):
            for x in range(left, left + 8):
                image.putpixel((x, y), colour)
    jpeg_path = os.path.join(out, "image_blocks.jpg")
    image.save(jpeg_path, "JPEG", quality=100, subsampling=0)
    decoded = Image.open(jpeg_path).convert("RGB")
    for index in range(4):
        x, y = (index % 2) * 8 + 4, (index // 2) * 8 + 4
        r, g, b = decoded.getpixel((x, y))
        expected.append(("image_blocks.jpg", x, y, premultiplied(r, g, b, 255), 3))

    # An icon file with a 16 and a 32 pixel image; the 32 pixel one is the larger and
    # is the one loaded. Its left half is opaque teal, its right half half-transparent.
    def icon_rows(size, left, right):
        return [[left if x < size // 2 else right for x in range(size)] for _ in range(size)]
    small = icon_rows(16, (255, 0, 255, 255), (255, 0, 255, 255))
    large = icon_rows(32, (0, 128, 128, 255), (255, 255, 0, 128))
    write_ico(os.path.join(out, "image_two_sizes.ico"), [(16, small), (32, large)])
    expected.append(("image_two_sizes.ico", 3, 5, premultiplied(0, 128, 128, 255), 0))
    expected.append(("image_two_sizes.ico", 30, 20, premultiplied(255, 255, 0, 128), 1))

    with open(os.path.join(out, "images_expected.txt"), "w") as f:
        for name, x, y, value, tolerance in expected:
            f.write("%s %d %d %08X %d\n" % (name, x, y, value, tolerance))


if __name__ == "__main__":
    main()
