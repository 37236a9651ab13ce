"""Pixel canvas, shapes and the Windows picture file writers used by draw.py.

Shapes are described in "units" and drawn at a scale: a shape is sampled at
the centre of every pixel, so a picture designed on a 16-unit grid comes out
crisp at 16, 32 or 48 pixels. Outlines are always one pixel wide, which keeps
the larger sizes sharp instead of blocky.

Everything here is plain standard library so the art can be rebuilt anywhere
python3 runs, byte for byte.
"""

import math
import struct

# --------------------------------------------------------------------------
# Shapes: each answers contains(x, y) in units and gives a bounding box.


class Shape:
    def __or__(self, other):
        return Union(self, other)

    def __sub__(self, other):
        return Minus(self, other)

    def __and__(self, other):
        return Both(self, other)


class Rect(Shape):
    def __init__(self, x0, y0, x1, y1):
        self.box = (x0, y0, x1, y1)

    def contains(self, x, y):
        x0, y0, x1, y1 = self.box
        return x0 <= x < x1 and y0 <= y < y1


class Ellipse(Shape):
    def __init__(self, cx, cy, rx, ry=None):
        ry = rx if ry is None else ry
        self.c = (cx, cy, rx, ry)
        self.box = (cx - rx, cy - ry, cx + rx, cy + ry)

    def contains(self, x, y):
        cx, cy, rx, ry = self.c
        dx = (x - cx) / rx
        dy = (y - cy) / ry
        return dx * dx + dy * dy <= 1.0


class Poly(Shape):
    """Polygon, even-odd rule."""

    def __init__(self, pts):
        self.pts = list(pts)
        xs = [p[0] for p in self.pts]
        ys = [p[1] for p in self.pts]
        self.box = (min(xs), min(ys), max(xs), max(ys))

    def contains(self, x, y):
        inside = False
        pts = self.pts
        j = len(pts) - 1
        for i in range(len(pts)):
            xi, yi = pts[i]
            xj, yj = pts[j]
            if (yi > y) != (yj > y):
                xc = xi + (y - yi) * (xj - xi) / (yj - yi)
                if x < xc:
                    inside = not inside
            j = i
        return inside


class Capsule(Shape):
    """A thick line with round ends: every point within w/2 of the segment."""

    def __init__(self, x0, y0, x1, y1, w):
        self.seg = (x0, y0, x1, y1, w / 2.0)
        h = w / 2.0
        self.box = (min(x0, x1) - h, min(y0, y1) - h, max(x0, x1) + h, max(y0, y1) + h)

    def contains(self, x, y):
        x0, y0, x1, y1, h = self.seg
        dx, dy = x1 - x0, y1 - y0
        ll = dx * dx + dy * dy
        t = 0.0 if ll == 0 else max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / ll))
        px, py = x0 + t * dx - x, y0 + t * dy - y
        return px * px + py * py <= h * h


class Union(Shape):
    def __init__(self, *parts):
        self.parts = parts
        self.box = (min(p.box[0] for p in parts), min(p.box[1] for p in parts),
                    max(p.box[2] for p in parts), max(p.box[3] for p in parts))

    def contains(self, x, y):
        return any(p.contains(x, y) for p in self.parts)


class Minus(Shape):
    def __init__(self, a, b):
        self.a, self.b = a, b
        self.box = a.box

    def contains(self, x, y):
        return self.a.contains(x, y) and not self.b.contains(x, y)


class Both(Shape):
    def __init__(self, a, b):
        self.a, self.b = a, b
        self.box = (max(a.box[0], b.box[0]), max(a.box[1], b.box[1]),
                    min(a.box[2], b.box[2]), min(a.box[3], b.box[3]))

    def contains(self, x, y):
        return self.a.contains(x, y) and self.b.contains(x, y)


def rotated_rect(cx, cy, w, h, angle):
    """A w by h rectangle centred on (cx, cy), turned by angle radians."""
    c, s = math.cos(angle), math.sin(angle)
    pts = []
    for px, py in ((-w / 2, -h / 2), (w / 2, -h / 2), (w / 2, h / 2), (-w / 2, h / 2)):
        pts.append((cx + px * c - py * s, cy + px * s + py * c))
    return Poly(pts)


# --------------------------------------------------------------------------
# Canvas


class Canvas:
    """A w by h picture of RGB tuples; None is transparent."""

    def __init__(self, w, h, scale=1.0, background=None):
        self.w, self.h, self.s = w, h, scale
        self.px = [background] * (w * h)

    def get(self, x, y):
        return self.px[y * self.w + x]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y * self.w + x] = c

    def mask(self, shape):
        """The set of pixels whose centres lie inside shape."""
        s = self.s
        x0, y0, x1, y1 = shape.box
        got = set()
        for y in range(max(0, int(math.floor(y0 * s)) - 1), min(self.h, int(math.ceil(y1 * s)) + 1)):
            for x in range(max(0, int(math.floor(x0 * s)) - 1), min(self.w, int(math.ceil(x1 * s)) + 1)):
                if shape.contains((x + 0.5) / s, (y + 0.5) / s):
                    got.add((x, y))
        return got

    def fill(self, shape, colour, outline=None):
        """Paint shape; with an outline colour, its edge pixels get that colour.

        colour may be a function of the pixel (x, y) for shading."""
        got = self.mask(shape)
        for (x, y) in got:
            edge = outline is not None and not all(
                n in got for n in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)))
            if edge:
                self.put(x, y, outline)
            elif colour is not None:
                self.put(x, y, colour(x, y) if callable(colour) else colour)
        return got

    def clear(self, shape):
        for (x, y) in self.mask(shape):
            self.put(x, y, None)

    def line(self, x0, y0, x1, y1, colour):
        """One-pixel line between pixel centres given in units."""
        s = self.s
        ax, ay = int(math.floor(x0 * s)), int(math.floor(y0 * s))
        bx, by = int(math.floor(x1 * s)), int(math.floor(y1 * s))
        self.pline(ax, ay, bx, by, colour)

    def pline(self, ax, ay, bx, by, colour):
        """One-pixel line between pixel coordinates (Bresenham)."""
        dx, dy = abs(bx - ax), -abs(by - ay)
        sx = 1 if ax < bx else -1
        sy = 1 if ay < by else -1
        err = dx + dy
        while True:
            self.put(ax, ay, colour)
            if ax == bx and ay == by:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                ax += sx
            if e2 <= dx:
                err += dx
                ay += sy

    def blit(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                c = other.get(x, y)
                if c is not None:
                    self.put(ox + x, oy + y, c)

    def flatten(self, background):
        """Transparent pixels take the background colour."""
        self.px = [background if c is None else c for c in self.px]

    def colours(self):
        return sorted({c for c in self.px if c is not None})


# --------------------------------------------------------------------------
# File writers. All DIBs are stored bottom-up with rows padded to 4 bytes.


def _row_bytes(bits):
    return ((bits + 31) // 32) * 4


def _palette_for(canvases, reserve_black):
    """A sorted palette of every colour used; black first when it stands for
    transparent pixels (their XOR colour must be black so the screen shows)."""
    used = set()
    for cv in canvases:
        used.update(cv.colours())
    pal = sorted(used)
    if reserve_black:
        pal = [(0, 0, 0)] + [c for c in pal if c != (0, 0, 0)]
    return pal


def _bits_for(pal):
    if len(pal) <= 2:
        return 1
    if len(pal) <= 16:
        return 4
    if len(pal) <= 256:
        return 8
    return 24


def _pack_row(indices, bits):
    out = bytearray()
    if bits == 8:
        out.extend(indices)
    else:
        per = 8 // bits
        for i in range(0, len(indices), per):
            b = 0
            for k in range(per):
                v = indices[i + k] if i + k < len(indices) else 0
                b = (b << bits) | v
            out.append(b)
    out.extend(b"\0" * (_row_bytes(len(indices) * bits) - len(out)))
    return bytes(out)


def _pal_bytes(pal, bits):
    n = 1 << bits
    full = pal + [(0, 0, 0)] * (n - len(pal))
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in full)


def _icon_image(cv, min_bits):
    """One icon or cursor image: header, palette, XOR bitmap, AND mask."""
    pal = _palette_for([cv], True)
    bits = max(_bits_for(pal), min_bits)
    if bits == 24:
        bits = 32
    index = {c: i for i, c in enumerate(pal)}
    xor = bytearray()
    and_mask = bytearray()
    for y in range(cv.h - 1, -1, -1):
        row = [cv.get(x, y) for x in range(cv.w)]
        if bits == 32:
            r = bytearray()
            for c in row:
                r.extend(b"\0\0\0\0" if c is None else struct.pack("<BBBB", c[2], c[1], c[0], 255))
            xor.extend(r)
        else:
            xor.extend(_pack_row([0 if c is None else index[c] for c in row], bits))
        and_mask.extend(_pack_row([1 if c is None else 0 for c in row], 1))
    colours = 0 if bits > 8 else (1 << bits)
    hdr = struct.pack("<IiiHHIIiiII", 40, cv.w, cv.h * 2, 1, bits, 0,
                      len(xor) + len(and_mask), 0, 0, colours, 0)
    pal_data = b"" if bits > 8 else _pal_bytes(pal, bits)
    return bits, colours, hdr + pal_data + bytes(xor) + bytes(and_mask)


def icon_file(canvases, min_bits=4, hotspot=None):
    """An .ico file (or a .cur file when hotspot is given) holding one image
    per canvas, in the order given."""
    kind = 1 if hotspot is None else 2
    images = [_icon_image(cv, min_bits) for cv in canvases]
    out = bytearray(struct.pack("<HHH", 0, kind, len(images)))
    offset = 6 + 16 * len(images)
    for cv, (bits, colours, data) in zip(canvases, images):
        if hotspot is None:
            a, b = 1, bits
        else:
            a, b = hotspot
        out.extend(struct.pack("<BBBBHHII", cv.w & 255, cv.h & 255, colours & 255, 0,
                               a, b, len(data), offset))
        offset += len(data)
    for _, _, data in images:
        out.extend(data)
    return bytes(out)


def _rle4(rows):
    """Rows of 4-bit indices (bottom-up order) as BI_RLE4 data: encoded runs
    of one colour, ends of lines and the end of the bitmap."""
    out = bytearray()
    for row in rows:
        i = 0
        while i < len(row):
            j = i
            while j < len(row) and row[j] == row[i] and j - i < 254:
                j += 1
            n = j - i
            out.extend((n, (row[i] << 4) | row[i]))
            i = j
        out.extend((0, 0))
    out[-2:] = b"\0\1"
    return bytes(out)


def bmp_file(cv, bits=None, rle=False):
    """A .bmp file of the canvas (no transparent pixels allowed); indexed
    colour when the picture fits, optionally run-length encoded (4 bits)."""
    pal = _palette_for([cv], False)
    bits = bits or _bits_for(pal)
    if bits == 1:
        bits = 4
    index = {c: i for i, c in enumerate(pal)}
    rows = [[index[cv.get(x, y)] for x in range(cv.w)] for y in range(cv.h - 1, -1, -1)]
    if rle:
        assert bits == 4
        data = _rle4(rows)
        compression = 2
    else:
        data = b"".join(_pack_row(r, bits) for r in rows)
        compression = 0
    colours = 1 << bits
    pal_data = _pal_bytes(pal, bits)
    hdr = struct.pack("<IiiHHIIiiII", 40, cv.w, cv.h, 1, bits, compression, len(data),
                      2835, 2835, colours, 0)
    offset = 14 + len(hdr) + len(pal_data)
    fh = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    return fh + hdr + pal_data + data
