#!/usr/bin/python3
"""Makes the bitmap fonts of korvhost: font images in the image file format and the font list.

    make_fonts.py <glyph table> <data directory>

Each font is one ByteImage showing, in one row on a light background (255), a dark block of the
character cell's size (it stands for the blank and gives the cell) and then the glyphs of the
codes 33 to 126 (dark, 0), each glyph at least 12 columns from its neighbours so that the
installer's closing keeps them apart. The font list names every font image by its absolute
path, since the installer opens listed files as written.
"""

import os
import sys

GLYPH_COLUMNS = 5
GLYPH_ROWS = 9
MARGIN = 16   # light border around everything: the closing sees no edge effects
GAP = 12      # columns between a glyph slot's cell and the next glyph
SCALES = (1, 2)
DARK = 0
LIGHT = 255


def read_glyphs(path):
    glyphs = {}
    current = None
    with open(path, encoding="ascii") as table:
        for number, line in enumerate(table, 1):
            line = line.rstrip("\n")
            if line.startswith("//") or not line:
                continue
            if line.startswith("= "):
                current = line[2:]
                if len(current) != 1 or not 33 <= ord(current) <= 126 or current in glyphs:
                    sys.exit(f"{path}:{number}: bad or repeated character {current!r}")
                glyphs[current] = []
                continue
            rows = glyphs.get(current)
            if rows is None or len(line) != GLYPH_COLUMNS or set(line) - set(".#") or len(rows) == GLYPH_ROWS:
                sys.exit(f"{path}:{number}: bad glyph row {line!r}")
            rows.append(line)
    missing = [chr(c) for c in range(33, 127) if chr(c) not in glyphs]
    if missing:
        sys.exit(f"{path}: no glyph for {''.join(missing)}")
    for rows in glyphs.values():
        rows.extend(["." * GLYPH_COLUMNS] * (GLYPH_ROWS - len(rows)))
    return glyphs


def font_image(glyphs, scale):
    cell_width = (GLYPH_COLUMNS + 1) * scale
    cell_height = (GLYPH_ROWS + 1) * scale
    pitch = cell_width + GAP
    width = 2 * MARGIN + 95 * pitch
    height = 2 * MARGIN + cell_height
    pixels = bytearray([LIGHT]) * (width * height)

    def set_dark(x, y):
        pixels[y * width + x] = DARK

    for y in range(cell_height):
        for x in range(cell_width):
            set_dark(MARGIN + x, MARGIN + y)
    for code in range(33, 127):
        left = MARGIN + (code - 32) * pitch
        for row, text in enumerate(glyphs[chr(code)]):
            for column, mark in enumerate(text):
                if mark != "#":
                    continue
                for dy in range(scale):
                    for dx in range(scale):
                        set_dark(left + column * scale + dx, MARGIN + row * scale + dy)
    return height, width, bytes(pixels)


def quoted(path):
    if any(c in path for c in ' \t\r\n"'):
        return '"' + path.replace('"', '\\"') + '"'
    return path


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    glyphs = read_glyphs(sys.argv[1])
    data_dir = os.path.abspath(sys.argv[2])
    font_dir = os.path.join(data_dir, "fonts")
    os.makedirs(font_dir, exist_ok=True)
    listed = []
    for scale in SCALES:
        height, width, pixels = font_image(glyphs, scale)
        path = os.path.join(font_dir, f"korv{(GLYPH_ROWS + 1) * scale}.qz")
        with open(path, "wb") as out:
            out.write(f"QZ ByteImage {height} {width} \n".encode("ascii") + pixels + b"\nQZ")
        listed.append(quoted(path))
    with open(os.path.join(data_dir, "fontsQZ.txt"), "w", encoding="utf-8") as out:
        out.write("\n".join(listed) + "\n")


if __name__ == "__main__":
    main()
