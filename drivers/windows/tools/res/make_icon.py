#!/usr/bin/env python3
"""Draws the settings panel's icon: a dark blue "K" on transparent, 32x32 and 16x16,
32-bit images with alpha. Usage: make_icon.py out.ico"""
import struct
import sys

INK = (0x1B, 0x2A, 0x6B)  # dark blue
SAMPLES = 4  # per side, for smooth edges


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    cx, cy = ax + t * dx, ay + t * dy
    return ((px - cx) ** 2 + (py - cy) ** 2) ** 0.5


def inside(x, y):
    """The mark in a unit square, y downwards."""
    top, bottom = 0.12, 0.88
    if not top <= y <= bottom:
        return False
    if 0.20 <= x <= 0.40:  # the stem
        return True
    half = 0.095
    if x < 0.36:
        return False
    return (segment_distance(x, y, 0.38, 0.56, 0.80, 0.12) < half or
            segment_distance(x, y, 0.50, 0.46, 0.84, 0.88) < half)


def render(size):
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            hits = sum(inside((x + (i + 0.5) / SAMPLES) / size, (y + (j + 0.5) / SAMPLES) / size)
                       for i in range(SAMPLES) for j in range(SAMPLES))
            alpha = round(255 * hits / (SAMPLES * SAMPLES))
            row.append((INK[0], INK[1], INK[2], alpha) if alpha else (0, 0, 0, 0))
        rows.append(row)
    return rows


def bitmap(size):
    rows = render(size)
    header = struct.pack('<IiiHHIIiiII', 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b''.join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask = bytes(((size + 31) // 32) * 4 * size)  # alpha carries the shape
    return header + pixels + mask


def main():
    images = [(32, bitmap(32)), (16, bitmap(16))]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b''.join(data for _, data in images)
    with open(sys.argv[1], 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    main()
