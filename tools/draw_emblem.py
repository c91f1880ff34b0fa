#!/usr/bin/env python3
"""Writes the standby emblem as an SVG drawing.

The emblem is a violet-blue disc strewn with stars and three four-pointed
sparkles, edged by a silver-white ring and flanked by two silver laurel
branches. The leaves follow an arc around the disc, so their positions and
angles are computed here rather than placed by hand. The committed SVG is the
picture the program uses; this script is how it was first laid out.

Usage: draw_emblem.py [OUTPUT]   (default: src/resources/emblem.svg)
"""

import math
import random
import sys
from pathlib import Path

WIDTH, HEIGHT = 317, 252
CX, CY = WIDTH / 2, 122.0

DISC_RADIUS = 82.0
RING_WIDTH = 8.0
RING_RADIUS = DISC_RADIUS + RING_WIDTH / 2  # centre line of the ring stroke

STEM_RADIUS = 110.0
STEM_START_DEG = -14.0  # past the bottom, so the two stems cross
STEM_END_DEG = 146.0
LEAF_PAIRS = 9


def fmt(value):
    return f"{value:.2f}".rstrip("0").rstrip(".")


def stem_point(phi_deg, radius=STEM_RADIUS):
    """Point of the left branch, phi measured from the bottom of the disc upwards."""
    phi = math.radians(phi_deg)
    return CX - radius * math.sin(phi), CY + radius * math.cos(phi)


def stem_frame(phi_deg):
    """Unit tangent (direction of growth) and outward normal at phi."""
    phi = math.radians(phi_deg)
    tangent = (-math.cos(phi), -math.sin(phi))
    outward = (-math.sin(phi), math.cos(phi))
    return tangent, outward


def leaf(x, y, direction, length, tag):
    """One leaf whose base sits at (x, y) and whose tip points along direction."""
    angle = math.degrees(math.atan2(direction[1], direction[0]))
    half = length * 0.25
    shape = (
        f"M0,0 C{fmt(length * 0.22)},{fmt(-half * 1.35)} {fmt(length * 0.72)},{fmt(-half * 1.15)} "
        f"{fmt(length)},0 C{fmt(length * 0.72)},{fmt(half * 1.15)} {fmt(length * 0.22)},{fmt(half * 1.35)} 0,0 Z"
    )
    rib = f"M{fmt(length * 0.08)},0 Q{fmt(length * 0.5)},{fmt(-half * 0.12)} {fmt(length * 0.9)},0"
    return (
        f'    <g transform="translate({fmt(x)},{fmt(y)}) rotate({fmt(angle)})">\n'
        f'      <path d="{shape}" fill="url(#leaf{tag})" stroke="#7C7C8C" stroke-width="0.7"/>\n'
        f'      <path d="{rib}" fill="none" stroke="#A4A4B2" stroke-width="0.8"/>\n'
        f"    </g>\n"
    )


def rotated(tangent, outward, degrees_out):
    a = math.radians(degrees_out)
    return (
        math.cos(a) * tangent[0] + math.sin(a) * outward[0],
        math.cos(a) * tangent[1] + math.sin(a) * outward[1],
    )


def branch():
    """The left laurel branch; the right one is its mirror image."""
    parts = []
    x0, y0 = stem_point(STEM_START_DEG)
    x1, y1 = stem_point(STEM_END_DEG)
    arc = f"M{fmt(x0)},{fmt(y0)} A{fmt(STEM_RADIUS)},{fmt(STEM_RADIUS)} 0 0 1 {fmt(x1)},{fmt(y1)}"
    parts.append(f'    <path d="{arc}" fill="none" stroke="#5E5E6C" stroke-width="3.6" stroke-linecap="round"/>\n')
    parts.append(f'    <path d="{arc}" fill="none" stroke="url(#stem)" stroke-width="2.2" stroke-linecap="round"/>\n')

    first, last = 16.0, STEM_END_DEG - 8.0
    step = (last - first) / (LEAF_PAIRS - 1)
    leaves = []
    for i in range(LEAF_PAIRS):
        grow = i / (LEAF_PAIRS - 1)
        length = 30.0 - 11.0 * grow
        phi_out = first + i * step
        phi_in = phi_out + step * 0.5
        x, y = stem_point(phi_out)
        t, n = stem_frame(phi_out)
        leaves.append((phi_out, leaf(x, y, rotated(t, n, 34.0), length, "Out")))
        if i < LEAF_PAIRS - 1:
            x, y = stem_point(phi_in)
            t, n = stem_frame(phi_in)
            leaves.append((phi_in, leaf(x, y, rotated(t, n, -27.0), length * 0.9, "In")))
    # The tip: one leaf straight along the stem.
    x, y = stem_point(STEM_END_DEG)
    t, _ = stem_frame(STEM_END_DEG)
    leaves.append((STEM_END_DEG, leaf(x, y, t, 17.0, "Out")))
    # Leaves further up the branch are drawn later and cover the tips below them.
    for _, text in sorted(leaves, key=lambda item: item[0]):
        parts.append(text)
    return "".join(parts)


def sparkle(x, y, size):
    """A four-pointed sparkle with a soft glow around its centre."""
    k = size * 0.13
    star = (
        f"M0,{fmt(-size)} Q{fmt(k)},{fmt(-k)} {fmt(size)},0 Q{fmt(k)},{fmt(k)} 0,{fmt(size)} "
        f"Q{fmt(-k)},{fmt(k)} {fmt(-size)},0 Q{fmt(-k)},{fmt(-k)} 0,{fmt(-size)} Z"
    )
    return (
        f'    <g transform="translate({fmt(x)},{fmt(y)})">\n'
        f'      <circle r="{fmt(size * 0.55)}" fill="url(#glow)"/>\n'
        f'      <path d="{star}" fill="#FFFFFF"/>\n'
        f'      <circle r="{fmt(size * 0.12)}" fill="#FFFFFF"/>\n'
        f"    </g>\n"
    )


SPARKLES = [(-30.0, -30.0, 19.0), (36.0, 4.0, 15.0), (-4.0, 40.0, 12.0)]


def stars():
    rng = random.Random(1701)
    placed = []
    parts = []
    while len(placed) < 70:
        angle = rng.uniform(0, 2 * math.pi)
        dist = (DISC_RADIUS - 7) * math.sqrt(rng.random())
        x, y = CX + dist * math.cos(angle), CY + dist * math.sin(angle)
        if any(math.hypot(x - CX - sx, y - CY - sy) < s * 0.9 for sx, sy, s in SPARKLES):
            continue
        if any(math.hypot(x - px, y - py) < 8.5 for px, py in placed):
            continue
        placed.append((x, y))
        radius = rng.choice([0.6, 0.7, 0.8, 0.9, 1.0, 1.2, 1.4])
        opacity = rng.uniform(0.55, 1.0)
        parts.append(
            f'    <circle cx="{fmt(x)}" cy="{fmt(y)}" r="{fmt(radius)}" fill="#FFFFFF" '
            f'fill-opacity="{fmt(opacity)}"/>\n'
        )
    return "".join(parts)


def svg():
    left = branch()
    return f"""<!--
  Standby emblem, 317 x 252, on black. Laid out by tools/draw_emblem.py, which
  computes the laurel leaves along their arcs; this file is the source.
  The program shows pictures/emblem.png, a lossless 317 x 252 PNG rasterised
  from this file by tools/rasterize_svg.cpp (Qt's SVG renderer) on an opaque
  black background, run in src/resources as
      rasterize_svg emblem.svg pictures/emblem.png 317x252 -b black
-->
<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny"
     width="{WIDTH}" height="{HEIGHT}" viewBox="0 0 {WIDTH} {HEIGHT}">
  <defs>
    <radialGradient id="disc" cx="{fmt(CX)}" cy="{fmt(CY)}" r="{fmt(DISC_RADIUS)}"
                    fx="{fmt(CX - 22)}" fy="{fmt(CY - 26)}" gradientUnits="userSpaceOnUse">
      <stop offset="0" stop-color="#5A39BD"/>
      <stop offset="0.45" stop-color="#423194"/>
      <stop offset="1" stop-color="#21086B"/>
    </radialGradient>
    <linearGradient id="ring" x1="{fmt(CX - 70)}" y1="{fmt(CY - 80)}" x2="{fmt(CX + 70)}" y2="{fmt(CY + 80)}"
                    gradientUnits="userSpaceOnUse">
      <stop offset="0" stop-color="#FFFFFF"/>
      <stop offset="0.35" stop-color="#EEEEF4"/>
      <stop offset="0.65" stop-color="#D6D6DE"/>
      <stop offset="1" stop-color="#F6F6FA"/>
    </linearGradient>
    <linearGradient id="leafOut" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#FFFFFF"/>
      <stop offset="0.5" stop-color="#F2F2F6"/>
      <stop offset="0.56" stop-color="#D6D6DE"/>
      <stop offset="1" stop-color="#CECED6"/>
    </linearGradient>
    <linearGradient id="leafIn" x1="0" y1="1" x2="0" y2="0">
      <stop offset="0" stop-color="#FFFFFF"/>
      <stop offset="0.5" stop-color="#F2F2F6"/>
      <stop offset="0.56" stop-color="#D6D6DE"/>
      <stop offset="1" stop-color="#CECED6"/>
    </linearGradient>
    <linearGradient id="stem" x1="0" y1="0" x2="0" y2="{HEIGHT}" gradientUnits="userSpaceOnUse">
      <stop offset="0" stop-color="#E6E6EE"/>
      <stop offset="1" stop-color="#B4B4C0"/>
    </linearGradient>
    <radialGradient id="glow" cx="0.5" cy="0.5" r="0.5">
      <stop offset="0" stop-color="#FFFFFF" stop-opacity="0.7"/>
      <stop offset="1" stop-color="#FFFFFF" stop-opacity="0"/>
    </radialGradient>
  </defs>
  <rect width="{WIDTH}" height="{HEIGHT}" fill="#000000"/>
  <g id="branch-left">
{left}  </g>
  <g id="branch-right" transform="matrix(-1 0 0 1 {WIDTH} 0)">
{left}  </g>
  <circle cx="{fmt(CX)}" cy="{fmt(CY)}" r="{fmt(DISC_RADIUS)}" fill="url(#disc)"/>
  <g id="stars">
{stars()}  </g>
  <g id="sparkles">
{"".join(sparkle(CX + x, CY + y, s) for x, y, s in SPARKLES)}  </g>
  <circle cx="{fmt(CX)}" cy="{fmt(CY)}" r="{fmt(RING_RADIUS)}" fill="none" stroke="url(#ring)"
          stroke-width="{fmt(RING_WIDTH)}"/>
  <circle cx="{fmt(CX)}" cy="{fmt(CY)}" r="{fmt(DISC_RADIUS + 0.4)}" fill="none" stroke="#8A8AA0" stroke-width="0.8"/>
  <circle cx="{fmt(CX)}" cy="{fmt(CY)}" r="{fmt(DISC_RADIUS + RING_WIDTH - 0.4)}" fill="none" stroke="#9A9AAA"
          stroke-width="0.8"/>
</svg>
"""


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path("src/resources/emblem.svg")
    out.write_text(svg(), encoding="utf-8")


if __name__ == "__main__":
    main()
