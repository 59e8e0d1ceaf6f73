#!/usr/bin/env python3
"""Draws the product's art: the icons the build puts into the programs' resources and
the package's "Data\\Default Art\\", and the skin's picture on the Appearance page.
Python's standard library and PIL. Run by the build for its art folder:

    draw_art.py FOLDER

writes into FOLDER:

    Application.ico   the product's icon (a note on the brand colour): the downloader's,
                      the uninstaller's, the shortcuts' and the uninstall entry's
    fileimage.ico     the file types' icon (a page with the note)
    Setup.ico         the installer's icon (a box the brand's arrow points into):
                      Setup.exe, Setupwright.exe and Kitloader.exe, which installs
                      plug-in packages
"""
import os
import sys

from PIL import Image, ImageDraw

BRAND = (0x0A, 0x64, 0xC8)
# Every icon holds these sizes, each drawn from one picture at eight times 48 pixels.
ICON_SIZES = [(16, 16), (32, 32), (48, 48)]
SCALE = 8


def draw_note(draw, left, top, size, colour):
    """An eighth note in a box of size at (left, top)."""
    stem_x = left + size * 0.62
    draw.ellipse([left + size * 0.18, top + size * 0.62, left + size * 0.66, top + size * 0.92], fill=colour)
    draw.rectangle([stem_x - size * 0.06, top + size * 0.12, stem_x, top + size * 0.78], fill=colour)
    draw.polygon([(stem_x, top + size * 0.12), (left + size * 0.88, top + size * 0.30),
                  (left + size * 0.88, top + size * 0.44), (stem_x, top + size * 0.28)], fill=colour)


def save_icon(picture, path):
    picture = picture.resize((48, 48), Image.LANCZOS)
    picture.save(path, format="ICO", sizes=ICON_SIZES)


def make_icon(path, page):
    """The program's icon (a note on the brand colour) or the file types' (a page)."""
    size = 48 * SCALE
    picture = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(picture)
    if page:
        fold = size * 0.28
        outline = [(size * 0.16, size * 0.04), (size * 0.84 - fold, size * 0.04), (size * 0.84, size * 0.04 + fold),
                   (size * 0.84, size * 0.96), (size * 0.16, size * 0.96)]
        draw.polygon(outline, fill=(255, 255, 255, 255), outline=(0x8A, 0x90, 0x99, 255))
        draw.polygon([(size * 0.84 - fold, size * 0.04), (size * 0.84 - fold, size * 0.04 + fold),
                      (size * 0.84, size * 0.04 + fold)], fill=(0xD5, 0xDA, 0xE1, 255))
        draw_note(draw, size * 0.24, size * 0.36, size * 0.5, BRAND + (255,))
    else:
        draw.rounded_rectangle([size * 0.04, size * 0.04, size * 0.96, size * 0.96], radius=size * 0.2,
                               fill=BRAND + (255,))
        draw_note(draw, size * 0.16, size * 0.12, size * 0.68, (255, 255, 255, 255))
    save_icon(picture, path)


def make_setup_icon(path):
    """The installer's icon: an open carton seen from the front, its flaps up, and the
    brand's arrow pointing down into it."""
    size = 48 * SCALE
    picture = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(picture)

    def at(*points):
        return [(x * size, y * size) for x, y in points]

    carton, carton_dark, edge = (0xD9, 0xA8, 0x62, 255), (0xB7, 0x84, 0x42, 255), (0x7A, 0x55, 0x25, 255)
    line = max(1, size // 48)
    # The flaps, left and right of the opening, behind the box's front.
    draw.polygon(at((0.10, 0.50), (0.02, 0.34), (0.30, 0.34), (0.36, 0.50)), fill=carton_dark, outline=edge,
                 width=line)
    draw.polygon(at((0.90, 0.50), (0.98, 0.34), (0.70, 0.34), (0.64, 0.50)), fill=carton_dark, outline=edge,
                 width=line)
    # The front, with its tape.
    draw.rectangle(at((0.10, 0.50), (0.90, 0.96)), fill=carton, outline=edge, width=line)
    draw.rectangle(at((0.44, 0.50), (0.56, 0.70)), fill=(0xEF, 0xD9, 0xB0, 255))
    # The arrow, from above the box into its opening, outlined in white so that it
    # stands out from the carton and from a dark background alike.
    arrow = at((0.38, 0.02), (0.62, 0.02), (0.62, 0.30), (0.78, 0.30), (0.50, 0.62), (0.22, 0.30), (0.38, 0.30))
    draw.polygon(arrow, fill=(255, 255, 255, 255))
    shrunk = at((0.42, 0.06), (0.58, 0.06), (0.58, 0.34), (0.69, 0.34), (0.50, 0.56), (0.31, 0.34), (0.42, 0.34))
    draw.polygon(shrunk, fill=BRAND + (255,))
    save_icon(picture, path)


def make_skin_picture(path):
    """The Standard View skin's picture on the Appearance page: a title band, a list."""
    width, height = 300, 200
    picture = Image.new("RGB", (width, height), (0xF4, 0xF6, 0xF9))
    draw = ImageDraw.Draw(picture)
    draw.rectangle([0, 0, width, 28], fill=BRAND)
    draw_note(draw, 6, 4, 20, (255, 255, 255))
    for row in range(7):
        top = 40 + row * 22
        fill = (0xCC, 0xE0, 0xF7) if row == 1 else (0xFF, 0xFF, 0xFF)
        draw.rectangle([10, top, width - 10, top + 18], fill=fill, outline=(0xD5, 0xDA, 0xE1))
        draw.rectangle([16, top + 6, 16 + 60 + row * 17 % 80, top + 11], fill=(0x8A, 0x90, 0x99))
        draw.rectangle([width - 90, top + 6, width - 90 + (row * 31) % 70, top + 11], fill=BRAND)
    picture.save(path, format="PNG")


def main():
    if len(sys.argv) != 2:
        raise SystemExit("usage: draw_art.py FOLDER")
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    make_icon(os.path.join(folder, "Application.ico"), False)
    make_icon(os.path.join(folder, "fileimage.ico"), True)
    make_setup_icon(os.path.join(folder, "Setup.ico"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
