#!/usr/bin/env python3
"""Draws the self-extractor icons (16 and 32 pixels, 16 colours) and writes
Hatch.ico (a parcel with an arrow coming out) and Kiln.ico (a parcel on a
flame) beside this script. Run it again after changing a drawing."""
import os
import struct

# The standard 16-colour palette, as (r, g, b).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DARK_YELLOW, GREY, RED, YELLOW, BLUE, WHITE, DARK_BLUE = 0, 3, 8, 9, 11, 12, 15, 4
CLEAR = None


def canvas(size):
    return [[CLEAR] * size for _ in range(size)]


def rect(img, x0, y0, x1, y1, colour):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            img[y][x] = colour


def frame(img, x0, y0, x1, y1, colour):
    for x in range(x0, x1 + 1):
        img[y0][x] = img[y1][x] = colour
    for y in range(y0, y1 + 1):
        img[y][x0] = img[y][x1] = colour


def parcel(img, s, top):
    """A closed box with a band across it, scaled by s (1 or 2)."""
    n = len(img)
    rect(img, 1 * s, top, n - 1 - 1 * s, n - 1 - s, DARK_YELLOW)
    frame(img, 1 * s, top, n - 1 - 1 * s, n - 1 - s, BLACK)
    mid = n // 2
    rect(img, mid - s, top + 1, mid + s - 1, n - 2 - s, YELLOW)
    rect(img, 1 * s + 1, top + 2 * s, n - 2 - 1 * s, top + 3 * s - 1, YELLOW)


def hatch(size):
    s = size // 16
    img = canvas(size)
    parcel(img, s, 8 * s)
    # An arrow pointing up out of the box.
    mid = size // 2
    rect(img, mid - s, 3 * s, mid + s - 1, 9 * s, BLUE)
    for row in range(3 * s):
        y = 1 * s + row
        half = row + 1
        for x in range(mid - half, mid + half):
            if 0 <= x < size:
                img[y][x] = BLUE
    return img


def kiln(size):
    s = size // 16
    img = canvas(size)
    parcel(img, s, 2 * s)
    n = size
    # Flames under the box.
    for i, x0 in enumerate(range(2 * s, n - 2 * s, 4 * s)):
        for row in range(3 * s):
            y = n - 1 - row
            w = max(1, (3 * s - row) * 2 // 3)
            for x in range(x0, min(n, x0 + w)):
                img[y][x] = RED if row < 2 * s else YELLOW
    rect(img, 1 * s, n - 5 * s, n - 1 - s, n - 4 * s, GREY)
    frame(img, 1 * s, 2 * s, n - 1 - s, n - 4 * s, BLACK)
    return img


def image_bytes(img):
    size = len(img)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE)
    xor_rows = []
    and_rows = []
    for y in range(size - 1, -1, -1):   # bottom-up
        row = img[y]
        nibbles = [(c if c is not None else 0) for c in row]
        packed = bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, size, 2))
        xor_rows.append(packed + b'\0' * ((-len(packed)) % 4))
        bits = 0
        mask = bytearray()
        for x, c in enumerate(row):
            bits = (bits << 1) | (1 if c is None else 0)
            if x % 8 == 7:
                mask.append(bits)
                bits = 0
        and_rows.append(bytes(mask) + b'\0' * ((-len(mask)) % 4))
    return header + palette + b''.join(xor_rows) + b''.join(and_rows)


def write_icon(path, images):
    blobs = [image_bytes(img) for img in images]
    out = struct.pack('<HHH', 0, 1, len(blobs))
    offset = 6 + 16 * len(blobs)
    for img, blob in zip(images, blobs):
        size = len(img)
        out += struct.pack('<BBBBHHII', size, size, 16, 0, 1, 4, len(blob), offset)
        offset += len(blob)
    with open(path, 'wb') as f:
        f.write(out + b''.join(blobs))


here = os.path.dirname(os.path.abspath(__file__))
write_icon(os.path.join(here, 'Hatch.ico'), [hatch(32), hatch(16)])
write_icon(os.path.join(here, 'Kiln.ico'), [kiln(32), kiln(16)])
