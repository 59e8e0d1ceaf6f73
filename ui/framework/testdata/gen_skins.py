#!/usr/bin/env python3
"""Skin folders for the skin service's tests, drawn with PIL (python3-pil).

    skins/Copper/          a whole skin: root QZMS, its pictures, values (a colour, a number,
                           a rectangle), colours and icon
        main.xml
        DialogBack.png     8 x 64: top row C86E28 (copper) to bottom row F3E9DC (cream)
        Window.png         12 x 12: a 3-pixel border 5A2E0C around a middle of FFF8EE
        Button.png         4 cells of 16 x 23, one colour each: 3C8C3C, 8CC83C, 28643C, B4B4B4
        Lasso.png          8 x 8 of 28643C at alpha 128 (translucent)
        Titlebar.ico       16, 32 and 48: an opaque disc of C86E28 on transparency
    skins/Partial/         a readable skin with entries that break the rules; one good value
    skins/Broken/          main.xml that is not well-formed
    skins/Foreign/         main.xml with another root element
    skins/Large/           main.xml above the reader's 1 MiB
    skins/Empty/           no main.xml at all
"""
import os
import sys

from PIL import Image, ImageDraw

COPPER = (0xC8, 0x6E, 0x28)
CREAM = (0xF3, 0xE9, 0xDC)
BUTTONS = [(0x3C, 0x8C, 0x3C), (0x8C, 0xC8, 0x3C), (0x28, 0x64, 0x3C), (0xB4, 0xB4, 0xB4)]

COPPER_XML = """<?xml version="1.0" encoding="UTF-8"?>
<QZMS version="3" style="">
  <Skin Name="Copper"/>
  <MAINFRAME/>
  <Icon Name="Titlebar Icon" File="Titlebar.ico"/>
  <Element Section="Frame" Name="DialogBack" File="DialogBack.png"/>
  <Element Section="Frame" Name="Window" File="Window.png" Borders="3,3,3,3"/>
  <Element Section="Frame" Name="Button" File="Button.png" Images="4" Borders="2,2,2,2"/>
  <Element Section="List" Name="Lasso" File="Lasso.png"/>
  <Value Section="Tab" Name="TextColor" Color="5A2E0C"/>
  <Value Section="Tab" Name="OverlapLeft" Number="7"/>
  <Value Section="Tab" Name="TextMargins" Rect="4,-2,6,3"/>
  <Color Index="4" Value="F3E9DC"/>
  <Color Section="List" Index="5" Value="FFF8EE"/>
</QZMS>
"""

PARTIAL_XML = """<QZS version="1" style="">
  <Element Section="Frame" Name="DialogBack" File="..\\Copper\\DialogBack.png"/>
  <Element Section="Frame" Name="Window" File="C:\\Windows\\win.ini"/>
  <Element Section="Frame" Name="Button" File="Missing.png"/>
  <Element Section="Frame" Name="CheckBox" File="NotAPicture.png"/>
  <Icon Name="Titlebar Icon" File="NotAnIcon.ico"/>
  <Value Section="Tab" Name="TextColor" Color="green"/>
  <Value Section="Tab" Name="OverlapRight" Number="9"/>
  <Value Section="Tab" Name="TextMargins" Rect="4,2,6"/>
</QZS>
"""


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\r\n") as out:
        out.write(text)


def copper(folder):
    write(os.path.join(folder, "main.xml"), COPPER_XML)
    back = Image.new("RGBA", (8, 64))
    for y in range(64):
        t = y / 63
        colour = tuple(round(a + (b - a) * t) for a, b in zip(COPPER, CREAM))
        for x in range(8):
            back.putpixel((x, y), colour + (255,))
    back.save(os.path.join(folder, "DialogBack.png"))
    window = Image.new("RGBA", (12, 12), (0x5A, 0x2E, 0x0C, 255))
    ImageDraw.Draw(window).rectangle([3, 3, 8, 8], fill=(0xFF, 0xF8, 0xEE, 255))
    window.save(os.path.join(folder, "Window.png"))
    buttons = Image.new("RGBA", (16 * len(BUTTONS), 23))
    draw = ImageDraw.Draw(buttons)
    for index, colour in enumerate(BUTTONS):
        draw.rectangle([16 * index, 0, 16 * index + 15, 22], fill=colour + (255,))
    buttons.save(os.path.join(folder, "Button.png"))
    Image.new("RGBA", (8, 8), (0x28, 0x64, 0x3C, 128)).save(os.path.join(folder, "Lasso.png"))
    icon = Image.new("RGBA", (48 * 8, 48 * 8), (0, 0, 0, 0))
    ImageDraw.Draw(icon).ellipse([8, 8, 48 * 8 - 9, 48 * 8 - 9], fill=COPPER + (255,))
    icon = icon.resize((48, 48), Image.LANCZOS)
    icon.save(os.path.join(folder, "Titlebar.ico"), format="ICO", sizes=[(16, 16), (32, 32), (48, 48)])


def main():
    skins = os.path.join(sys.argv[1], "skins")
    copper(os.path.join(skins, "Copper"))
    partial = os.path.join(skins, "Partial")
    write(os.path.join(partial, "main.xml"), PARTIAL_XML)
    write(os.path.join(partial, "NotAPicture.png"), "text, not a picture")
    write(os.path.join(partial, "NotAnIcon.ico"), "text, not an icon")
    write(os.path.join(skins, "Broken", "main.xml"), "<QZMS version=\"3\"><Skin Name=\"Broken\"></QZMS>")
    write(os.path.join(skins, "Foreign", "main.xml"), "<Playlist><Skin Name=\"Foreign\"/></Playlist>")
    write(os.path.join(skins, "Large", "main.xml"),
          "<QZMS version=\"3\">" + "<!-- padding -->" * 70000 + "</QZMS>")
    os.makedirs(os.path.join(skins, "Empty"), exist_ok=True)


if __name__ == "__main__":
    main()
