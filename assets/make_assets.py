#!/usr/bin/env python3
"""Generates the program's pictures: the texture, the redraw button's glyph
and the program icon (as .ico and as .png); and the web page's two other
textures, a checkerboard and a grid.

Standard library only; the BMP, ICO and PNG bytes are written by hand so the
files are reproducible to the byte. Run from anywhere:

    python3 assets/make_assets.py

and commit the files it writes beside itself.
"""

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


# --- file formats ---------------------------------------------------------

def bmp_bytes(width, height, bits, palette, rows):
    """An uncompressed (BI_RGB) bottom-up palette BMP.

    rows: top row first, each a list of palette indices.
    palette: list of (r, g, b); padded with black to 2**bits entries.
    """
    colours = 1 << bits
    assert len(palette) <= colours
    palette = list(palette) + [(0, 0, 0)] * (colours - len(palette))
    stride = ((width * bits + 31) // 32) * 4
    pixel_data = b"".join(pack_row(row, bits, stride) for row in reversed(rows))
    palette_data = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    offset = 14 + 40 + len(palette_data)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(pixel_data),
                       3780, 3780, colours, 0)  # 3780 pixels per metre = 96 dpi
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixel_data), 0, 0, offset)
    return header + info + palette_data + pixel_data


def pack_row(indices, bits, stride):
    """One row of palette indices packed most significant bits first, padded to stride."""
    out = bytearray()
    per_byte = 8 // bits
    for start in range(0, len(indices), per_byte):
        byte = 0
        for k in range(per_byte):
            value = indices[start + k] if start + k < len(indices) else 0
            byte |= value << (8 - bits * (k + 1))
        out.append(byte)
    return bytes(out) + b"\0" * (stride - len(out))


def ico_bytes(size, palette, rows, transparent):
    """A one-image 16-colour .ico: a 4-bit colour bitmap plus its AND mask.

    transparent: rows of booleans, True where the desktop shows through.
    Masked pixels use palette index 0 (black) so both the XOR and the AND
    reading of the icon give the same picture.
    """
    assert len(palette) == 16
    colour_rows = [[0 if transparent[y][x] else rows[y][x] for x in range(size)] for y in range(size)]
    xor_stride = ((size * 4 + 31) // 32) * 4
    and_stride = ((size + 31) // 32) * 4
    xor_data = b"".join(pack_row(row, 4, xor_stride) for row in reversed(colour_rows))
    and_data = b"".join(pack_row([1 if t else 0 for t in row], 1, and_stride) for row in reversed(transparent))
    palette_data = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    # The height in an icon's header counts the colour bitmap and the mask together.
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(xor_data) + len(and_data), 0, 0, 0, 0)
    image = info + palette_data + xor_data + and_data
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def png_bytes(width, height, rgba_rows):
    """An 8-bit RGBA PNG; rgba_rows top row first, each a list of (r, g, b, a)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in rgba_rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def indexed(picture):
    """Turns rows of (r, g, b) into (palette, rows of indices), colours in order of first use."""
    palette = []
    lookup = {}
    rows = []
    for row in picture:
        out = []
        for colour in row:
            if colour not in lookup:
                lookup[colour] = len(palette)
                palette.append(colour)
            out.append(lookup[colour])
        rows.append(out)
    return palette, rows


# --- the texture ----------------------------------------------------------

def texture():
    """128 × 128: an 8 × 8 checker of coloured and pale cells with bold grid
    lines, a big "F" at the upper left, an arrow at the lower right and a
    diagonal stripe between them. None of the marks is symmetric, so a
    viewer sees at once which way the picture lies and where it bends."""
    size, cell = 128, 16
    hues = [(214, 48, 49), (232, 131, 32), (240, 200, 40), (88, 178, 60),
            (40, 170, 160), (48, 112, 210), (110, 70, 190), (200, 64, 150)]
    pale = [(244, 238, 222), (226, 232, 240)]
    grid = (28, 36, 72)
    picture = []
    for y in range(size):
        row = []
        for x in range(size):
            cx, cy = x // cell, y // cell
            if (cx + cy) % 2 == 0:
                r, g, b = hues[(cx + cy // 2) % 8]
                # Lower rows a little darker, so rows differ as well as columns.
                shade = 1.0 - 0.045 * cy
                colour = (int(r * shade), int(g * shade), int(b * shade))
            else:
                colour = pale[cy % 2]
            # Two-pixel lines on every cell border; the tiles meet on the same width.
            if x % cell in (0, cell - 1) or y % cell in (0, cell - 1):
                colour = grid
            row.append(colour)
        picture.append(row)

    def fill(x0, y0, x1, y1, colour):
        for y in range(y0, y1):
            for x in range(x0, x1):
                picture[y][x] = colour

    def outlined(shape, colour, outline):
        """shape(x, y) -> bool; paints it with a one-pixel outline around it."""
        inside = [[shape(x, y) for x in range(size)] for y in range(size)]
        for y in range(size):
            for x in range(size):
                if inside[y][x]:
                    picture[y][x] = colour
                elif any(0 <= x + dx < size and 0 <= y + dy < size and inside[y + dy][x + dx]
                         for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
                    picture[y][x] = outline

    # The diagonal stripe, from the lower left to the upper right, under the marks.
    stripe, stripe_edge = (255, 255, 255), (228, 30, 120)
    for y in range(size):
        for x in range(size):
            d = x + y - (size - 1)
            if abs(d) <= 4:
                picture[y][x] = stripe if abs(d) <= 2 else stripe_edge

    # The "F": a tall bar with a long top arm and a shorter middle arm.
    def letter_f(x, y):
        return ((14 <= x < 26 and 12 <= y < 72) or (14 <= x < 58 and 12 <= y < 24)
                or (14 <= x < 46 and 36 <= y < 48))
    outlined(letter_f, (250, 250, 250), (20, 20, 40))
    fill(16, 14, 24, 70, (190, 20, 30))
    fill(16, 14, 56, 22, (190, 20, 30))
    fill(16, 38, 44, 46, (190, 20, 30))

    # The arrow, pointing right along the bottom of the picture.
    def arrow(x, y):
        shaft = 68 <= x < 100 and 100 <= y < 110
        head = 100 <= x < 122 and abs(y - 104.5) <= (122 - x) * 0.75
        return shaft or head
    outlined(arrow, (255, 214, 0), (20, 20, 40))

    # A ring above the arrow: straight lines are not all the mapping bends.
    def ring(x, y):
        d2 = (x - 99.5) ** 2 + (y - 59.5) ** 2
        return 10 ** 2 <= d2 <= 16 ** 2
    outlined(ring, (20, 90, 200), (250, 250, 250))

    return picture


# --- the web page's other textures ---------------------------------------
#
# Plain patterns a teacher can tell apart from the picture, each 128 × 128:
# the web page embeds their texture tables (web/CMakeLists.txt), and
# texmap-render --texture draws the same texels from these files.

def checkerboard():
    """Squares of 16 pixels, eight along each side, light and blue."""
    light, blue = (0xF0, 0xF0, 0xF0), (0x20, 0x40, 0xA0)
    return [[light if (x // 16 + y // 16) % 2 == 0 else blue for x in range(128)] for y in range(128)]


def grid():
    """Lines one pixel wide every 16 pixels on a light ground, the lines at 0
    and 64 darker red, so that a repeat's start can be told from its middle."""
    def colour(x, y):
        if x % 64 == 0 or y % 64 == 0:
            return (0xA0, 0x10, 0x10)
        if x % 16 == 0 or y % 16 == 0:
            return (0x30, 0x30, 0x30)
        return (0xF8, 0xF4, 0xE8)
    return [[colour(x, y) for x in range(128)] for y in range(128)]


# --- the redraw button's glyph --------------------------------------------

PURPLE = (128, 0, 128)

GLYPH_COLOURS = {
    ".": PURPLE,
    "k": (0, 0, 0),         # outline
    "R": (255, 64, 64),     # eraser, lit side
    "r": (192, 0, 0),       # eraser
    "m": (128, 0, 0),       # eraser, shaded side
    "W": (255, 255, 255),   # ferrule highlight
    "S": (192, 192, 192),   # ferrule
    "g": (128, 128, 128),   # ferrule shade, the drawn line
    "Y": (255, 255, 128),   # body, lit side
    "y": (255, 208, 0),     # body
    "o": (176, 128, 0),     # body, shaded side
    "t": (240, 200, 150),   # bare wood
    "b": (176, 132, 80),    # bare wood, shaded
    "G": (64, 64, 64),      # graphite point
}

# The pencil lies from the upper left (eraser) to the lower right (point),
# which rests on the end of the dashed line it has drawn.
PENCIL = [
    "................",
    "...kk...........",
    "..kRRk..........",
    ".krrRRk.........",
    ".kmrrRWk........",
    "..kmrSWWk.......",
    "...kggSYYk......",
    "....kgyyYYk.....",
    ".....koyyYYk....",
    "......koyyYYk...",
    ".......koyttk...",
    "........kbttk...",
    ".........kbtGk..",
    "..........kGGk..",
    "...........kkG..",
    ".gg.gg.gg.gg.g..",
]


def glyph():
    """32 × 16: the pencil on the left; on the right the same pencil as a
    grey outline with a white copy one pixel down and right (the embossed,
    disabled look)."""
    assert len(PENCIL) == 16 and all(len(row) == 16 for row in PENCIL)
    left = [[GLYPH_COLOURS[c] for c in row] for row in PENCIL]
    grey, white = (128, 128, 128), (255, 255, 255)
    # The outline, the point, the ferrule and the drawn line become the raised outline.
    dark = [[c in "kGg" for c in row] for row in PENCIL]
    right = [[PURPLE] * 16 for _ in range(16)]
    for y in range(16):
        for x in range(16):
            if dark[y][x] and x + 1 < 16 and y + 1 < 16:
                right[y + 1][x + 1] = white
    for y in range(16):
        for x in range(16):
            if dark[y][x]:
                right[y][x] = grey
    picture = [left[y] + right[y] for y in range(16)]
    assert picture[15][0] == PURPLE  # the bottom-left colour is the transparent one
    return picture


# --- the program icon -----------------------------------------------------

ICON_PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def icon():
    """32 × 32: a checkered square seen in perspective, its left side near
    and its right side far, as the program draws it at start-up.

    Returns (palette index rows, transparent rows)."""
    size = 32
    # Corners on screen: upper left, upper right, lower right, lower left.
    quad = [(1.5, 1.5), (30.5, 9.5), (30.5, 22.5), (1.5, 30.5)]
    h = homography_from_unit_square(quad)
    inv = invert3(h)
    # Coloured cells alternate with white ones, as in the texture.
    colours = [9, 11, 10, 14, 12, 13]  # red, yellow, green, cyan, blue, magenta
    white, navy = 15, 4
    inside = [[False] * size for _ in range(size)]
    cells = [[None] * size for _ in range(size)]
    rows = [[0] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            u, v = apply(inv, x + 0.5, y + 0.5)
            if 0 <= u < 1 and 0 <= v < 1:
                inside[y][x] = True
                cu, cv = int(u * 4), int(v * 4)
                cells[y][x] = (cu, cv)
                rows[y][x] = colours[(cu + cv // 2) % 6] if (cu + cv) % 2 == 0 else white
    # Grid lines where a pixel's right or lower neighbour lies in another cell.
    for y in range(size - 1):
        for x in range(size - 1):
            if inside[y][x] and inside[y][x + 1] and inside[y + 1][x] and \
                    (cells[y][x + 1] != cells[y][x] or cells[y + 1][x] != cells[y][x]):
                rows[y][x] = navy
    transparent = [[not inside[y][x] for x in range(size)] for y in range(size)]
    # A dark rim on the quad's own border pixels keeps it readable on any desktop.
    for y in range(size):
        for x in range(size):
            if inside[y][x] and any(not (0 <= x + dx < size and 0 <= y + dy < size) or not inside[y + dy][x + dx]
                                    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                rows[y][x] = navy
    return rows, transparent


def homography_from_unit_square(quad):
    """The projective map taking (0,0), (1,0), (1,1), (0,1) to the four points."""
    (x0, y0), (x1, y1), (x2, y2), (x3, y3) = quad
    dx1, dx2, dx3 = x1 - x2, x3 - x2, x0 - x1 + x2 - x3
    dy1, dy2, dy3 = y1 - y2, y3 - y2, y0 - y1 + y2 - y3
    den = dx1 * dy2 - dx2 * dy1
    g = (dx3 * dy2 - dx2 * dy3) / den
    hh = (dx1 * dy3 - dx3 * dy1) / den
    return [[x1 - x0 + g * x1, x3 - x0 + hh * x3, x0],
            [y1 - y0 + g * y1, y3 - y0 + hh * y3, y0],
            [g, hh, 1.0]]


def invert3(m):
    a, b, c = m[0]
    d, e, f = m[1]
    g, h, i = m[2]
    det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g)
    return [[(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det],
            [(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det],
            [(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det]]


def apply(m, x, y):
    w = m[2][0] * x + m[2][1] * y + m[2][2]
    return ((m[0][0] * x + m[0][1] * y + m[0][2]) / w, (m[1][0] * x + m[1][1] * y + m[1][2]) / w)


# --- writing --------------------------------------------------------------

def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main():
    palette, rows = indexed(texture())
    assert len(palette) <= 256 and (0, 0, 0) not in palette
    write("texture.bmp", bmp_bytes(128, 128, 8, palette, rows))

    # The fewest bits a BMP's palette takes: 1 for two colours, 4 for three.
    palette, rows = indexed(checkerboard())
    write("checkerboard.bmp", bmp_bytes(128, 128, 1, palette, rows))
    palette, rows = indexed(grid())
    write("grid.bmp", bmp_bytes(128, 128, 4, palette, rows))

    palette, rows = indexed(glyph())
    assert len(palette) <= 16
    write("redraw.bmp", bmp_bytes(32, 16, 4, palette, rows))

    rows, transparent = icon()
    write("texmap.ico", ico_bytes(32, ICON_PALETTE, rows, transparent))
    rgba = [[(0, 0, 0, 0) if transparent[y][x] else ICON_PALETTE[rows[y][x]] + (255,) for x in range(32)]
            for y in range(32)]
    write("texmap.png", png_bytes(32, 32, rgba))


if __name__ == "__main__":
    main()
