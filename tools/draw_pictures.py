#!/usr/bin/env python3
"""Draws the clock's pixel pictures and writes them as XPM files.

The glyphs of the digit row are kept below as character maps, one string per
pixel row, so a change to a digit is a readable edit here and a readable diff in
the generated file. The buttons, the end cap and the program icons are computed
from their geometry. The build only uses the XPM files this script writes into
src/resources/pictures; run it again after changing anything here:

    python3 tools/draw_pictures.py
"""

import math
import pathlib
import sys

OUT = pathlib.Path(__file__).resolve().parent.parent / "src" / "resources" / "pictures"

BLACK = (0, 0, 0)
NONE = None  # transparent pixel

# ---------------------------------------------------------------------------
# Digit glyphs
#
# Legend of the maps:
#   '#'  stroke; its exact blue follows the light falling from the upper left
#        (see stroke_colour), so strokes are lighter on their upper/left side
#   'o'  soft stroke edge   #0052A5
#   '+'  darker edge        #004273
#   '='  fading edge        #00295A
#   '-'  faint edge         #00214A
#   ':'  fainter edge       #001831
#   ','  last trace         #000821
#   '.'  background         #000000
# ---------------------------------------------------------------------------

EDGE_COLOURS = {
    "o": 0x0052A5,
    "+": 0x004273,
    "=": 0x00295A,
    "-": 0x00214A,
    ":": 0x001831,
    ",": 0x000821,
    ".": 0x000000,
}

GLYPHS = {
    "glyph_0": [
        ":o####o:",
        "o######o",
        "###==###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###==###",
        "o######o",
        ":o####o:",
    ],
    "glyph_1": [
        "...o##+.",
        "..+###+.",
        ".o####+.",
        ".##o##+.",
        ".#+o##+.",
        ".+.o##+.",
        "...o##+.",
        "...o##+.",
        "...o##+.",
        "...o##+.",
        "...o##+.",
        "...o##+.",
        "...o##+.",
        "...o##+.",
        "...o##+.",
        "...o##+.",
        "...o##+.",
        "...o##+.",
        "...o##+.",
        "...o##+.",
        "...o##+.",
        "...o##+.",
        "...o##+.",
        "...o##+.",
        "...o##+.",
        "...o##+.",
        "...o##+.",
        "...o##+.",
    ],
    "glyph_2": [
        ":o####o:",
        "o######o",
        "###==###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "o#o..###",
        ".:...###",
        ".....###",
        "....o###",
        "...o###o",
        "...###o.",
        "..o###..",
        "..###o..",
        "..###...",
        ".o###...",
        ".###o...",
        ".###....",
        "o###....",
        "###o....",
        "###.....",
        "###.....",
        "###.....",
        "###.....",
        "########",
        "o#######",
    ],
    "glyph_3": [
        ":o####o:",
        "o######o",
        "###==###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "o#o..###",
        ".:...###",
        ".....###",
        "..o#####",
        "..######",
        "..o#####",
        ".....###",
        ".:...###",
        "o#o..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###==###",
        "o######o",
        ":o####o:",
    ],
    "glyph_4": [
        "..##.###",
        "..##.###",
        "..##.###",
        "..##.###",
        "..##.###",
        "..##.###",
        ".o#o.###",
        ".##..###",
        ".##..###",
        ".##..###",
        ".##..###",
        ".##..###",
        ".##..###",
        ".##..###",
        "o#o..###",
        "##o..###",
        "###..###",
        "########",
        "########",
        ".....###",
        ".....###",
        ".....###",
        ".....###",
        ".....###",
        ".....###",
        ".....###",
        ".....###",
        ".....###",
    ],
    "glyph_5": [
        "########",
        "#######o",
        "###.....",
        "###.....",
        "###.....",
        "###.....",
        "###.....",
        "###.....",
        "######o:",
        "#######o",
        "###o=###",
        "##o..###",
        "o+...###",
        ".....###",
        ".....###",
        ".....###",
        "o#o..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###==###",
        "o######o",
        ":o####o:",
    ],
    "glyph_6": [
        ":o####o:",
        "o######o",
        "###==###",
        "###..o#o",
        "###...:.",
        "###.....",
        "###.....",
        "###.....",
        "###.....",
        "###.....",
        "###.....",
        "###o###o",
        "########",
        "###==###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###==###",
        "o######o",
        ":o####o:",
        ".,----,.",
    ],
    "glyph_7": [
        "########",
        "########",
        ".....###",
        ".....###",
        ".....###",
        "....o###",
        "....###o",
        "....###.",
        "....###.",
        "....###.",
        "...o###.",
        "...###o.",
        "...###..",
        "...###..",
        "...###..",
        "..o###..",
        "..###o..",
        "..###...",
        "..###...",
        "..###...",
        ".o###...",
        ".###o...",
        ".###....",
        ".###....",
        ".###....",
        ".###....",
        ".###....",
        ".###....",
    ],
    "glyph_8": [
        ":o####o:",
        "o######o",
        "###==###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###==###",
        "o######o",
        ".o####o.",
        "o######o",
        "###==###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###==###",
        "o######o",
        ":o####o:",
    ],
    "glyph_9": [
        ":o####o:",
        "o######o",
        "###==###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###..###",
        "###==###",
        "o#######",
        ":o######",
        ".....###",
        ".....###",
        ".....###",
        ".....###",
        ".....###",
        ".....###",
        ".....###",
        ".:...###",
        "o#o..###",
        "###==###",
        "o######o",
        ":o####o:",
    ],
    # "." and ":" are plain blocks in columns 2 to 4.
    "glyph_dot": [
        ".......",
        ".......",
        ".......",
        ".......",
        ".......",
        ".......",
        ".......",
        ".......",
        ".......",
        ".......",
        ".......",
        ".......",
        ".......",
        ".......",
        ".......",
        ".......",
        ".......",
        ".......",
        ".......",
        ".......",
        ".......",
        ".......",
        ".......",
        "..###..",
        "..###..",
        "..###..",
        "..###..",
        "..###..",
    ],
    "glyph_colon": [
        ".......",
        ".......",
        ".......",
        ".......",
        ".......",
        ".......",
        ".......",
        "..###..",
        "..###..",
        "..###..",
        ".......",
        ".......",
        ".......",
        ".......",
        ".......",
        ".......",
        ".......",
        ".......",
        ".......",
        "..###..",
        "..###..",
        "..###..",
        ".......",
        ".......",
        ".......",
        ".......",
        ".......",
        ".......",
    ],
}


def stroke_colour(rows, x, y):
    """Blue of a stroke pixel: lighter where the stroke begins on the upper or
    left side, darker where it ends on the lower or right side, so a stroke
    reads as a slightly rounded bar rather than a flat one."""

    def solid(cx, cy):
        return 0 <= cy < len(rows) and 0 <= cx < len(rows[cy]) and rows[cy][cx] == "#"

    light = (not solid(x - 1, y)) + (not solid(x, y - 1))
    dark = (not solid(x + 1, y)) + (not solid(x, y + 1))
    score = light - dark
    if score >= 2:
        return 0x0073E7
    if score >= 0:
        return 0x0073DE
    if score == -1:
        # A fine dither of the two mid blues along the shaded side.
        return 0x006BD6 if (x + y) % 2 else 0x006BCE
    return 0x0063C6


def draw_glyph(rows):
    width = len(rows[0])
    assert all(len(r) == width for r in rows), rows
    return [[rgb(stroke_colour(rows, x, y)) if ch == "#" else rgb(EDGE_COLOURS[ch])
             for x, ch in enumerate(row)] for y, row in enumerate(rows)]


# ---------------------------------------------------------------------------
# Round button and end cap
# ---------------------------------------------------------------------------

def rgb(value):
    return ((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF)


def scaled(colour, factor):
    return tuple(int(round(c * factor)) for c in colour)


def draw_button(fill):
    """30 x 30: the left half of a disc of diameter 30 joined to a 15 x 30
    rectangle. Across the curve the fill darkens to black over about two
    pixels, centred on the curve so the disc meets the rectangle's top and
    bottom rows without a step; the levels are quantised so the picture keeps
    a small palette."""
    size, radius, fade = 30, 15.0, 2.0
    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            colour = fill(x, y)
            if x < radius:
                distance = math.hypot(x + 0.5 - radius, y + 0.5 - radius)
                strength = min(1.0, max(0.0, (radius - distance) / fade + 0.5))
                strength = round(strength * 4) / 4
                colour = scaled(colour, strength)
            row.append(colour)
        pixels.append(row)
    return pixels


def checkerboard(first, second):
    return lambda x, y: rgb(first if (x + y) % 2 == 0 else second)


# ---------------------------------------------------------------------------
# Program icon
# ---------------------------------------------------------------------------

class ButtonShape:
    """The icon's button in continuous pixel coordinates: round on the left
    (a half disc of the button's height), square on the right."""

    def __init__(self, left, top, right, bottom):
        self.left, self.top, self.right, self.bottom = left, top, right, bottom
        self.radius = (bottom - top) / 2
        self.cx = left + self.radius
        self.cy = top + self.radius

    def contains(self, px, py, inset=0.0):
        if not (self.top + inset <= py <= self.bottom - inset):
            return False
        if px > self.right - inset:
            return False
        if px >= self.cx:
            return True
        return math.hypot(px - self.cx, py - self.cy) <= self.radius - inset


def icon_masks(size, shape, shadow):
    """Pixel masks of the small icons: body, its one pixel outline and the
    shadow below and to the right of it."""
    body = [[shape.contains(x + 0.5, y + 0.5) for x in range(size)] for y in range(size)]

    def inside(x, y):
        return 0 <= x < size and 0 <= y < size and body[y][x]

    outline = [[body[y][x] and not all(inside(x + dx, y + dy) for dx, dy in
                                       ((1, 0), (-1, 0), (0, 1), (0, -1)))
                for x in range(size)] for y in range(size)]
    shade = [[not body[y][x] and any(inside(x - d, y - d) for d in range(1, shadow + 1))
              for x in range(size)] for y in range(size)]
    return body, outline, shade


def highlight_pixels(size, shape, body, outline, count=2):
    """The fill pixels just inside the upper left of the curve, where the light
    catches the button."""
    candidates = []
    for y in range(size):
        for x in range(size):
            if body[y][x] and not outline[y][x] and x + 0.5 < shape.cx and y + 0.5 < shape.cy:
                near = any(outline[y + dy][x + dx] for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
                if near:
                    angle = math.degrees(math.atan2(shape.cy - (y + 0.5), shape.cx - (x + 0.5)))
                    candidates.append((abs(angle - 50), (x, y)))
    candidates.sort()
    return {p for _, p in candidates[:count]}


BANDS_16 = [0x00FFFF, 0x008080, 0x0000FF, 0x000080]


def band_colour_16(x, y, first, last):
    """Four vertical bands, cyan to navy, each pair joined by a checkerboard."""
    zones = 2 * len(BANDS_16) - 1
    zone = min(zones - 1, (x - first) * zones // (last - first + 1))
    if zone % 2 == 0:
        return rgb(BANDS_16[zone // 2])
    a, b = BANDS_16[zone // 2], BANDS_16[zone // 2 + 1]
    return rgb(a if (x + y) % 2 == 0 else b)


def draw_icon_16_colours(size, shape, shadow, highlight):
    body, outline, shade = icon_masks(size, shape, shadow)
    xs = [x for y in range(size) for x in range(size) if body[y][x] and not outline[y][x]]
    first, last = min(xs), max(xs)
    lights = highlight_pixels(size, shape, body, outline)
    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            if outline[y][x] or shade[y][x]:
                row.append(BLACK)
            elif body[y][x]:
                row.append(rgb(highlight) if (x, y) in lights else band_colour_16(x, y, first, last))
            else:
                row.append(NONE)
        pixels.append(row)
    return pixels


GRADE_256 = [0x00FEFE, 0x00DCDC, 0x0092DC, 0x007AB9, 0x006296, 0x003DB9, 0x003196]


def graded(t):
    """Colour at t (0 left .. 1 right) of the graded fill of the 256-colour
    icons: a smooth run through the listed blues."""
    t = min(1.0, max(0.0, t)) * (len(GRADE_256) - 1)
    i = min(len(GRADE_256) - 2, int(t))
    a, b = rgb(GRADE_256[i]), rgb(GRADE_256[i + 1])
    f = t - i
    return tuple(int(round(p + (q - p) * f)) for p, q in zip(a, b))


FRAME_LIGHT = rgb(0x0092DC)
FRAME_DARK = rgb(0x001C5A)
HIGHLIGHT = rgb(0xC0C0C0)


def icon_frame(shape, scale):
    """The raised frame around the darker right-hand part of the button."""
    inset = 2.0 * scale
    return (shape.cx + 3.0 * scale, shape.top + inset, shape.right - inset, shape.bottom - inset)


def draw_icon_256(size, shape, shadow):
    body, outline, shade = icon_masks(size, shape, shadow)
    xs = [x for y in range(size) for x in range(size) if body[y][x] and not outline[y][x]]
    first, last = min(xs), max(xs)
    fl, ft, fr, fb = (round(v) for v in icon_frame(shape, 1.0))
    lights = highlight_pixels(size, shape, body, outline)
    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            if outline[y][x] or shade[y][x]:
                row.append(BLACK)
            elif body[y][x]:
                colour = graded((x - first) / (last - first))
                if (x, y) in lights:
                    colour = HIGHLIGHT
                elif fl <= x < fr and ft <= y < fb:
                    if y == ft or x == fl:
                        colour = FRAME_LIGHT
                    elif y == fb - 1 or x == fr - 1:
                        colour = FRAME_DARK
                row.append(colour)
            else:
                row.append(NONE)
        pixels.append(row)
    return pixels


def draw_icon_large(size):
    """The graded icon at a large size, with smooth edges between the fill, the
    frame and the black outline (the outer edge stays hard: XPM transparency is
    all or nothing)."""
    scale = size / 32.0
    shape = ButtonShape(0.5 * scale, 5.5 * scale, 29.5 * scale, 26.5 * scale)
    border = 1.0 * scale
    offset = 2.0 * scale
    fl, ft, fr, fb = icon_frame(shape, scale)
    line = 1.0 * scale

    def in_highlight(px, py):
        # A short silver arc just inside the outline on the upper left curve.
        distance = math.hypot(px - shape.cx, py - shape.cy)
        angle = math.degrees(math.atan2(shape.cy - py, shape.cx - px))
        return (px < shape.cx and shape.radius - border - line <= distance
                and 38 <= angle <= 62)

    samples = 4
    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            acc = [0.0, 0.0, 0.0]
            outer_hits = shadow_hits = 0
            for sy in range(samples):
                for sx in range(samples):
                    px = x + (sx + 0.5) / samples
                    py = y + (sy + 0.5) / samples
                    if shape.contains(px, py):
                        outer_hits += 1
                        if shape.contains(px, py, inset=border):
                            colour = graded((px - shape.left - border) / (shape.right - shape.left - 2 * border))
                            if in_highlight(px, py):
                                colour = HIGHLIGHT
                            elif fl <= px < fr and ft <= py < fb:
                                if py < ft + line or px < fl + line:
                                    colour = FRAME_LIGHT
                                elif py >= fb - line or px >= fr - line:
                                    colour = FRAME_DARK
                            acc = [a + c for a, c in zip(acc, colour)]
                    elif shape.contains(px - offset, py - offset):
                        shadow_hits += 1
            n = samples * samples
            if outer_hits * 2 >= n or (outer_hits + shadow_hits) * 2 >= n:
                # Quantise blended edge colours to steps of 8 to bound the palette.
                row.append(tuple(min(255, int(round(a / n / 8)) * 8) if a else 0 for a in acc))
            else:
                row.append(NONE)
        pixels.append(row)
    return pixels


# ---------------------------------------------------------------------------
# XPM output
# ---------------------------------------------------------------------------

CODE_CHARS = ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
              "#$%&'()*+,-/:;<=>?@[]^_`{|}~!")


def hex_colour(colour):
    return "None" if colour is None else "#%02X%02X%02X" % colour


def write_xpm(name, pixels):
    height, width = len(pixels), len(pixels[0])
    colours = sorted({c for row in pixels for c in row}, key=lambda c: (c is not None, c or ()))
    others = [c for c in colours if c not in (None, BLACK)]
    per_pixel = 1 if len(others) <= len(CODE_CHARS) else 2
    codes = {}
    if None in colours:
        codes[None] = " " * per_pixel
    if BLACK in colours:
        codes[BLACK] = "." * per_pixel
    for i, colour in enumerate(others):
        if per_pixel == 1:
            codes[colour] = CODE_CHARS[i]
        else:
            codes[colour] = CODE_CHARS[i // len(CODE_CHARS)] + CODE_CHARS[i % len(CODE_CHARS)]
    lines = ["/* XPM */", "static const char * const %s[] = {" % name,
             '"%d %d %d %d",' % (width, height, len(codes), per_pixel)]
    for colour in colours:
        lines.append('"%s c %s",' % (codes[colour], hex_colour(colour)))
    for y, row in enumerate(pixels):
        text = "".join(codes[c] for c in row)
        lines.append('"%s"%s' % (text, "," if y < height - 1 else ""))
    lines.append("};")
    (OUT / (name + ".xpm")).write_text("\n".join(lines) + "\n", encoding="ascii")


def main():
    for name, rows in GLYPHS.items():
        write_xpm(name, draw_glyph(rows))

    normal = draw_button(checkerboard(0x006BCE, 0x006BD6))
    write_xpm("button_normal", normal)
    write_xpm("button_hover", draw_button(checkerboard(0x00ADFF, 0x00A5F7)))
    write_xpm("button_pressed", draw_button(lambda x, y: rgb(0xFF0000)))
    write_xpm("end_cap_right", [list(reversed(row)) for row in normal])

    write_xpm("icon_16", draw_icon_16_colours(16, ButtonShape(0.5, 2.5, 14.5, 13.5), 1, 0xFFFF00))
    write_xpm("icon_32", draw_icon_16_colours(32, ButtonShape(0.5, 5.5, 29.5, 26.5), 2, 0xC0C0C0))
    write_xpm("icon_32_256", draw_icon_256(32, ButtonShape(0.5, 5.5, 29.5, 26.5), 2))
    write_xpm("icon_large", draw_icon_large(128))
    return 0


if __name__ == "__main__":
    sys.exit(main())
