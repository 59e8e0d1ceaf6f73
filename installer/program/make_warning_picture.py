#!/usr/bin/env python3
"""Draws the browser warning's picture, BrowserWarning.bmp beside this script (bitmap
resource 253 of Setupwright.exe): a yellow warning triangle with an exclamation mark on
the default skin's dialog colour, 48 by 48 pixels, 24-bit, bottom-up as Windows reads
it. Python's standard library only; run it again after changing the drawing.

    installer/program/make_warning_picture.py
"""
import os
import struct

SIZE = 48
SAMPLES = 4  # per pixel and axis: the edges are smoothed by averaging
BACKGROUND = (0xF4, 0xF6, 0xF9)  # the default skin's colour 1, behind the picture
FILL = (0xF5, 0xB8, 0x00)
EDGE = (0x9A, 0x6A, 0x00)
MARK = (0x2B, 0x2F, 0x36)


def inside_triangle(x, y, inset):
    """Inside the upward triangle with corners (24, 4), (3, 43), (45, 43), shrunk by inset."""
    top, left, right, bottom = (24.0, 4.0 + inset * 2.2), 3.0 + inset * 1.9, 45.0 - inset * 1.9, 43.0 - inset
    if y > bottom or y < top[1]:
        return False
    half = (y - top[1]) / (bottom - top[1]) * (right - left) / 2
    return top[0] - half <= x <= top[0] + half


def colour_at(x, y):
    if 22.0 <= x <= 26.0 and (15.0 <= y <= 31.0 or 34.0 <= y <= 38.0):
        return MARK
    if inside_triangle(x, y, 2.0):
        return FILL
    if inside_triangle(x, y, 0.0):
        return EDGE
    return BACKGROUND


def pixel(px, py):
    total = [0, 0, 0]
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            colour = colour_at(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
            for i in range(3):
                total[i] += colour[i]
    return tuple(round(value / SAMPLES ** 2) for value in total)


def main():
    row_size = (SIZE * 3 + 3) // 4 * 4
    rows = []
    for py in reversed(range(SIZE)):  # bottom-up
        row = bytearray()
        for px in range(SIZE):
            red, green, blue = pixel(px, py)
            row += bytes((blue, green, red))
        rows.append(bytes(row) + b"\0" * (row_size - len(row)))
    pixels = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "BrowserWarning.bmp")
    with open(path, "wb") as out:
        out.write(header + info + pixels)


if __name__ == "__main__":
    main()
