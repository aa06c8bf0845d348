#!/usr/bin/env python3
"""Draws the ZX Spectrum 48K keyboard panel and writes its description.

usage: tools/make_spectrum_panel.py [OUTPUT_FOLDER]
Writes Spectrum48Panel.txt with the up, down and selected pictures into the
folder (default data/Machines/ZX/Panel). Only the standard library is used:
the pictures are plain PNG files, the labels a built-in 5 x 7 font.
"""
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_FOLDER = os.path.join(HERE, "..", "data", "Machines", "ZX", "Panel")

# Key n (1..40) of the panel, row by row as on the machine; the machine's
# ControlNotify numbers them the same way.
ROWS = [
    ["1", "2", "3", "4", "5", "6", "7", "8", "9", "0"],
    ["Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P"],
    ["A", "S", "D", "F", "G", "H", "J", "K", "L", "ENTER"],
    ["CAPS SHIFT", "Z", "X", "C", "V", "B", "N", "M", "SYMBOL SHIFT", "BREAK SPACE"],
]
KEY_W, KEY_H, GAP, MARGIN = 40, 36, 8, 12
COLUMNS, ROW_COUNT = 10, 4
GRID_W = COLUMNS * KEY_W + (COLUMNS - 1) * GAP
GRID_H = ROW_COUNT * KEY_H + (ROW_COUNT - 1) * GAP
WIDTH, HEIGHT = GRID_W + 2 * MARGIN, GRID_H + 2 * MARGIN

BODY = (24, 24, 28)
STYLES = {
    # face, top edge, label, label offset
    "up": ((60, 60, 66), (96, 96, 104), (240, 240, 240), 0),
    "down": ((150, 150, 160), (120, 120, 128), (16, 16, 16), 1),
    "selected": ((60, 60, 66), (230, 200, 40), (230, 200, 40), 0),
}

FONT = {
    "0": [" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "],
    "1": ["  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "],
    "2": [" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"],
    "3": ["#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "],
    "4": ["   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "],
    "5": ["#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "],
    "6": ["  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "],
    "7": ["#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "],
    "8": [" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "],
    "9": [" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "],
    "A": [" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    "B": ["#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "],
    "C": [" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "],
    "D": ["###  ", "#  # ", "#   #", "#   #", "#   #", "#  # ", "###  "],
    "E": ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"],
    "F": ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "],
    "G": [" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"],
    "H": ["#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    "I": [" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "],
    "J": ["  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "],
    "K": ["#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"],
    "L": ["#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"],
    "M": ["#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"],
    "N": ["#   #", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #"],
    "O": [" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    "P": ["#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "],
    "Q": [" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"],
    "R": ["#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"],
    "S": [" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "],
    "T": ["#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "],
    "U": ["#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    "V": ["#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "],
    "W": ["#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "],
    "X": ["#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"],
    "Y": ["#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "],
    "Z": ["#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"],
}


def text_width(text, scale):
    return (len(text) * 6 - 1) * scale


def draw_text(pixels, text, x, y, scale, colour):
    for n, char in enumerate(text):
        glyph = FONT.get(char)
        if not glyph:
            continue
        for row, bits in enumerate(glyph):
            for column, bit in enumerate(bits):
                if bit != "#":
                    continue
                for dy in range(scale):
                    for dx in range(scale):
                        pixels[y + row * scale + dy][x + (n * 6 + column) * scale + dx] = colour


def fill(pixels, left, top, width, height, colour):
    for y in range(top, top + height):
        for x in range(left, left + width):
            pixels[y][x] = colour


def key_rect(row, column):
    return MARGIN + column * (KEY_W + GAP), MARGIN + row * (KEY_H + GAP)


def draw(style):
    face, edge, ink, shift = STYLES[style]
    pixels = [[BODY] * WIDTH for _ in range(HEIGHT)]
    for row, keys in enumerate(ROWS):
        for column, label in enumerate(keys):
            left, top = key_rect(row, column)
            fill(pixels, left, top, KEY_W, KEY_H, edge)
            fill(pixels, left + 2, top + 2, KEY_W - 4, KEY_H - 4, face)
            words = label.split(" ")
            scale = 3 if len(label) == 1 else 1
            line_h = 7 * scale
            y = top + (KEY_H - len(words) * line_h - (len(words) - 1) * 3) // 2 + shift
            for word in words:
                draw_text(pixels, word, left + (KEY_W - text_width(word, scale)) // 2, y, scale, ink)
                y += line_h + 3
    return pixels


def write_png(path, pixels):
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in pixels)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                chunk(b"IEND", b""))


def description():
    lines = [
        'Name = "SZXSpectrum48Panel"',
        'Class = "TZXSpectrum48"',
        'Type = "SComputerType"',
        'Note = "SZXNote48Panel"',
        'Category = "SCategoryComputers\\SCategoryZXSpectrum"',
        'Manufacturer = "SManufacturerSinclair"',
        'Year = "SYear1982"',
        'SimilarTo = "TZXSpectrum48"',
        "group Files", "  Count = 1", "  group 0", '    FileName = "48.rom"', '    Name = "ROM"', "  end", "end",
        "group Bitmaps",
        '  UpBitmap = "Spectrum48PanelUp.png"',
        '  DownBitmap = "Spectrum48PanelDown.png"',
        '  SelectedBitmap = "Spectrum48PanelSelected.png"',
        f"  UpBitmapWidth = {WIDTH}",
        f"  UpBitmapHeight = {HEIGHT}",
        "end",
    ]
    # The keys are placed by the grid, so the controls carry no rectangle.
    lines += ["group Controls", "  Count = 40"]
    for n in range(40):
        lines += [f"  group {n}", '    Control = "Button"', f'    Name = "{n + 1}"', "    Left = 0", "    Top = 0",
                  "    Width = 0", "    Height = 0", "  end"]
    lines += ["end", "group Grids", "  Count = 1", "  group 0", f"    Left = {MARGIN}", f"    Top = {MARGIN}",
              f"    Width = {GRID_W}", f"    Height = {GRID_H}", f"    RowCount = {ROW_COUNT}",
              f"    ColumnCount = {COLUMNS}", f"    ControlWidth = {KEY_W}", f"    ControlHeight = {KEY_H}",
              '    ControlIndexes = "1..40"', "  end", "end"]
    # Typed characters press the key of the same label.
    typed = [(n + 1, label) for n, label in enumerate(sum(ROWS, [])) if len(label) == 1]
    typed.append((40, " "))
    lines += ["group Keys", f"  Count = {len(typed)}"]
    for i, (index, value) in enumerate(typed):
        lines += [f"  group {i}", f"    Index = {index}", f'    Value = "{value}"', "  end"]
    lines.append("end")
    return "\n".join(lines) + "\n"


def main(args):
    folder = args[0] if args else DEFAULT_FOLDER
    os.makedirs(folder, exist_ok=True)
    write_png(os.path.join(folder, "Spectrum48PanelUp.png"), draw("up"))
    write_png(os.path.join(folder, "Spectrum48PanelDown.png"), draw("down"))
    write_png(os.path.join(folder, "Spectrum48PanelSelected.png"), draw("selected"))
    with open(os.path.join(folder, "Spectrum48Panel.txt"), "w", encoding="ascii", newline="\r\n") as f:
        f.write(description())


if __name__ == "__main__":
    main(sys.argv[1:])
