#!/usr/bin/env python3
"""Draws every icon, cursor and bitmap of the suite and writes the resource files.

    python3 draw.py [output folder]      (default: the folder of this script)
    python3 draw.py --check [folder]     (are the files there current and sound?)
    ./sheet.sh                           (contact sheet docs/art.png, to look at them)

The pictures share one small palette and one drawing style: flat colours,
one-pixel dark outlines, documents as a page with a folded corner and
archives as a tied parcel. Pictures are designed on a 16-unit grid (icons)
or in pixels (toolbar, bitmaps). The output is deterministic, so the committed
files can be checked against a fresh run.
"""

import math
import os
import struct
import sys

sys.dont_write_bytecode = True  # keep the source folder clean when run as a test
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from canvas import (Canvas, Capsule, Ellipse, Poly, Rect, bmp_file, icon_file,  # noqa: E402
                    rotated_rect)

INK = (40, 40, 56)
WHITE = (252, 252, 252)
LGREY = (216, 216, 224)
GREY = (150, 150, 160)
DGREY = (96, 96, 108)
BLUE_D = (28, 72, 156)
BLUE = (72, 136, 220)
BLUE_L = (168, 208, 248)
RED = (208, 40, 40)
RED_L = (248, 136, 120)
GREEN = (36, 150, 60)
GREEN_L = (132, 216, 108)
GOLD = (244, 188, 36)
YELLOW_L = (255, 236, 150)
BROWN = (150, 92, 44)
TAN = (218, 164, 96)
TAN_L = (240, 208, 156)
PURPLE = (128, 64, 176)
ORANGE = (240, 120, 32)
MASK = (192, 192, 192)   # the toolbar's background: mapped to the button face

# --------------------------------------------------------------------------
# Pieces shared by several pictures (16-unit grid unless told otherwise).


def page(cv, x0=3, y0=1, x1=13, y1=15, ear=3):
    """A sheet of paper with its top right corner folded down."""
    cv.fill(Poly([(x0, y0), (x1 - ear, y0), (x1, y0 + ear), (x1, y1), (x0, y1)]), WHITE, INK)
    cv.fill(Poly([(x1 - ear, y0), (x1 - ear, y0 + ear), (x1, y0 + ear)]), LGREY, INK)


def text_lines(cv, x0, x1, y0, y1, colour=GREY):
    """Lines of 'text' filling a box, one pixel high, of varied lengths."""
    s = cv.s
    step = 2 if s < 2 else 3
    px0, px1 = int(x0 * s), int(x1 * s)
    lengths = (1.0, 0.8, 0.95, 0.6, 0.9, 0.75, 1.0, 0.5)
    y, k = int(y0 * s), 0
    while y < int(y1 * s):
        end = px0 + int((px1 - px0) * lengths[k % len(lengths)]) - 1
        cv.pline(px0, y, end, y, colour)
        y += step
        k += 1


def parcel(cv, x=0.0, y=0.0, k=1.0, band=BLUE):
    """A tied cardboard box seen from the front and a little from above.
    Its front face is 10 by 9 units at (x+1, y+6) when k is 1."""
    def p(u, v):
        return (x + u * k, y + v * k)
    cv.fill(Poly([p(1, 6), p(11, 6), p(11, 15), p(1, 15)]), TAN, INK)
    cv.fill(Poly([p(1, 6), p(4.5, 2.5), p(14.5, 2.5), p(11, 6)]), TAN_L, INK)
    cv.fill(Poly([p(11, 6), p(14.5, 2.5), p(14.5, 11.5), p(11, 15)]), BROWN, INK)
    if band is not None:
        cv.fill(Poly([p(5, 6), p(8.5, 2.5), p(10.5, 2.5), p(7, 6)]), band)
        cv.fill(Poly([p(5, 6), p(7, 6), p(7, 14.99), p(5, 14.99)]), band)


def arrow(cv, x0, y0, x1, y1, colour, width=2.0, head=4.0):
    """A straight arrow from (x0, y0) to its tip (x1, y1)."""
    dx, dy = x1 - x0, y1 - y0
    ln = math.hypot(dx, dy)
    ux, uy = dx / ln, dy / ln
    bx, by = x1 - ux * head, y1 - uy * head
    nx, ny = -uy, ux
    w = width / 2.0
    hw = head * 0.75
    cv.fill(Poly([(x0 + nx * w, y0 + ny * w), (bx + nx * w, by + ny * w),
                  (bx + nx * hw, by + ny * hw), (x1, y1), (bx - nx * hw, by - ny * hw),
                  (bx - nx * w, by - ny * w), (x0 - nx * w, y0 - ny * w)]), colour, INK)


def window(cv, x0, y0, x1, y1, title=BLUE_D):
    """A program window: frame, title bar and a white client area."""
    cv.fill(Rect(x0, y0, x1, y1), LGREY, INK)
    cv.fill(Rect(x0, y0, x1, y0 + 3), title, INK)
    cv.fill(Rect(x0 + 1, y0 + 3, x1 - 1, y1 - 1), WHITE)


def gear(cv, cx, cy, r, teeth, colour, hole=0.35):
    body = Ellipse(cx, cy, r * 0.78)
    for i in range(teeth):
        a = 2 * math.pi * i / teeth
        body = body | rotated_rect(cx + math.cos(a) * r * 0.8, cy + math.sin(a) * r * 0.8,
                                   r * 0.55, r * 0.42, a)
    cv.fill(body - Ellipse(cx, cy, r * hole), colour, INK)


def lamp(cv, body, light):
    """A round signal lamp in a grey bezel with a bright highlight. At 16
    pixels a one-pixel bezel would only flicker, so the lamp fills the icon."""
    if cv.s >= 2:
        cv.fill(Ellipse(8, 8, 7.6), GREY, INK)
        cv.fill(Ellipse(8, 8, 6.0), body, INK)
    else:
        cv.fill(Ellipse(8, 8, 7.4), body, INK)
    cv.fill(Ellipse(7, 7, 3.4), light)
    cv.fill(Ellipse(6.2, 6.2, 1.5), WHITE)


def arrow_cursor(cv, ox, oy, k=1.0):
    """The system-style pointer, tip at (ox, oy), in pixels."""
    pts = [(0, 0), (0, 15.5), (3.6, 12.2), (6.4, 18.2), (8.8, 17.2), (6.2, 11.4), (11.2, 11.4)]
    cv.fill(Poly([(ox + u * k, oy + v * k) for (u, v) in pts]), WHITE, INK)


# --------------------------------------------------------------------------
# The archive manager's icons (16-unit grid).


def pic_app(cv):
    parcel(cv, 0, 1)
    arrow(cv, 12.5, 0.2, 12.5, 7.5, GREEN, 2.6, 4.0)


def pic_exe(cv):
    window(cv, 1, 2, 15, 14)
    cv.fill(Rect(11.5, 3, 13.5, 4), WHITE)


def pic_file(cv):
    page(cv)


def pic_bmp(cv):
    page(cv)
    inner = Rect(4, 5, 12, 14)
    cv.fill(inner, BLUE_L, INK)
    cv.fill(Ellipse(9.6, 7.6, 1.6), GOLD)
    cv.fill((Ellipse(6, 15.5, 6, 5.5) & Rect(5, 6, 11, 13)), GREEN)
    cv.fill((Ellipse(12, 16, 5, 4.8) & Rect(5, 6, 11, 13)), GREEN_L)


def pic_txt(cv):
    page(cv)
    text_lines(cv, 5, 11, 5, 14)


def pic_zip(cv):
    """Other kinds of archive: a page closed by a zipper."""
    page(cv)
    s = cv.s
    tooth = max(1, int(s))
    left = int(8 * s) - tooth
    for i, y in enumerate(range(int(s) + 1, int(10 * s), tooth)):
        x = left if i % 2 == 0 else left + tooth
        for d in range(tooth * tooth):
            cv.put(x + d % tooth, y + d // tooth, DGREY)
    cv.fill(Rect(6.5, 9.5, 9.5, 14), GOLD, INK)


def pic_cogs(cv):
    if cv.s >= 2:
        gear(cv, 6.2, 10, 5.6, 8, GREY)
        gear(cv, 11.8, 4.5, 4.4, 6, GOLD, 0.28)
    else:
        gear(cv, 8, 8, 7.2, 8, GREY, 0.3)


def pic_lnk(cv):
    page(cv)
    text_lines(cv, 5, 11, 5, 8)
    cv.fill(Rect(1, 8, 9, 16), WHITE, INK)
    if cv.s >= 2:
        arrow(cv, 3, 13.5, 7.2, 9.3, BLUE_D, 1.6, 3.4)
    else:
        # drawn by hand: a vector arrow this small is a smudge
        cv.pline(3, 13, 5, 11, BLUE_D)
        cv.pline(3, 12, 4, 11, BLUE_D)
        cv.pline(4, 10, 6, 10, BLUE_D)
        cv.pline(6, 10, 6, 12, BLUE_D)


def pic_htm(cv):
    page(cv)
    globe = Ellipse(9, 10.5, 5.2)
    cv.fill(globe, BLUE, INK)
    land = (Ellipse(7.2, 9, 2.2, 2.6) | Ellipse(11.5, 12.5, 2.0, 1.6)) & Ellipse(9, 10.5, 4.2)
    cv.fill(land, GREEN_L)
    cv.fill(Ellipse(9, 10.5, 5.2) - Ellipse(9, 10.5, 4.3), None, INK)


def pic_med(cv):
    page(cv)
    if cv.s >= 2:
        cv.fill(Ellipse(6.2, 12, 1.9, 1.4), PURPLE, INK)
        cv.fill(Ellipse(10.4, 11, 1.9, 1.4), PURPLE, INK)
        cv.fill(Rect(7.2, 5, 8.2, 12), INK)
        cv.fill(Rect(11.4, 4, 12.4, 11), INK)
        cv.fill(Poly([(7.2, 5), (12.4, 3.8), (12.4, 5.8), (7.2, 7)]), INK)
        return
    # pixel by pixel: two beamed notes inside the page
    cv.fill(Rect(4, 11, 7, 13), PURPLE)
    cv.fill(Rect(8, 10, 11, 12), PURPLE)
    cv.pline(6, 5, 6, 11, INK)
    cv.pline(10, 4, 10, 10, INK)
    cv.pline(6, 5, 10, 4, INK)
    cv.pline(6, 6, 10, 5, INK)


def pic_ico(cv):
    page(cv)
    cv.fill(Rect(4.5, 5, 8, 8.5), RED)
    cv.fill(Rect(8, 5, 11.5, 8.5), GOLD)
    cv.fill(Rect(4.5, 8.5, 8, 12), GREEN)
    cv.fill(Rect(8, 8.5, 11.5, 12), BLUE)
    if cv.s >= 2:
        arrow_cursor(cv, 7.5, 7.5, 0.45)


def pic_redlight(cv):
    lamp(cv, RED, RED_L)


def pic_greenlight(cv):
    lamp(cv, GREEN, GREEN_L)


# --------------------------------------------------------------------------
# The stub, the builder and the installer (16-unit grid).


def pic_hatch(cv):
    """An opened parcel with its contents coming out."""
    cv.fill(Poly([(1, 7), (11, 7), (11, 15), (1, 15)]), TAN, INK)
    cv.fill(Poly([(11, 7), (14.5, 4), (14.5, 12), (11, 15)]), BROWN, INK)
    cv.fill(Poly([(1, 7), (4.5, 4), (14.5, 4), (11, 7)]), INK)
    cv.fill(Poly([(1, 7), (-0.5, 3.5), (3, 0.5), (4.5, 4)]), TAN_L, INK)
    cv.fill(Poly([(11, 7), (14.5, 4), (16, 8), (12.5, 11)]), TAN_L, INK)
    arrow(cv, 7.5, 9, 7.5, 0.3, BLUE, 2.6, 4.2)


def pic_kiln(cv):
    """An archive turned into a program: a parcel inside a window."""
    window(cv, 0, 0, 16, 16)
    parcel(cv, 1.6, 3.2, 0.78, BLUE)


def pic_setup(cv):
    """A computer with a parcel being installed."""
    cv.fill(Rect(3, 1, 16, 11), LGREY, INK)
    cv.fill(Rect(4.5, 2.5, 14.5, 9.5), BLUE_D, INK)
    cv.fill(Rect(8, 11, 11, 13), GREY, INK)
    cv.fill(Rect(5.5, 13, 13.5, 15), LGREY, INK)
    if cv.s >= 2:
        parcel(cv, 0, 7.5, 0.55, RED)
    else:
        cv.fill(Rect(0, 9, 7, 16), TAN, INK)
        cv.fill(Rect(3, 10, 4, 15), RED)


# --------------------------------------------------------------------------
# Toolbar: ten 20 by 17 pictures side by side on the mask colour.


def tb_open(cv):
    cv.fill(Poly([(1, 3), (6, 3), (7.5, 4.5), (15, 4.5), (15, 14), (1, 14)]), GOLD, INK)
    cv.fill(Poly([(1, 14), (4.5, 7.5), (19.5, 7.5), (16, 14)]), YELLOW_L, INK)


def tb_new(cv):
    parcel(cv, 4.5, 1.5, 0.95)
    star = Poly([(4.5, 0), (6.2, 2.8), (9, 4.5), (6.2, 6.2), (4.5, 9), (2.8, 6.2),
                 (0, 4.5), (2.8, 2.8)])
    cv.fill(star, GOLD, INK)


def tb_add(cv):
    parcel(cv, 0, 1.5, 0.95)
    arrow(cv, 15.5, 0, 15.5, 11.5, GREEN, 4.2, 6.5)


def tb_decompress(cv):
    parcel(cv, 0, 1.5, 0.95)
    arrow(cv, 15.5, 11.5, 15.5, 0, BLUE, 4.2, 6.5)


def tb_about(cv):
    cv.fill(Ellipse(10, 8.5, 7.5), BLUE, INK)
    cv.fill(Ellipse(10, 4.6, 1.4), WHITE)
    cv.fill(Rect(9, 7, 11, 13.5), WHITE)


def tb_delete(cv):
    page(cv, 2, 0, 13, 16)
    text_lines(cv, 4, 10, 4, 14)
    cross = Capsule(9.5, 6.5, 17.5, 14.5, 3.4) | Capsule(17.5, 6.5, 9.5, 14.5, 3.4)
    cv.fill(cross, RED, INK)


def tb_close(cv):
    parcel(cv, 0, 1.5, 0.95)
    cv.fill(Ellipse(15, 11.5, 5), RED, INK)
    cv.fill(Capsule(13.2, 9.7, 16.8, 13.3, 1.3) | Capsule(16.8, 9.7, 13.2, 13.3, 1.3), WHITE)


def tb_sfx(cv):
    window(cv, 1, 0, 19, 16)
    parcel(cv, 3.5, 2.8, 0.8, BLUE)


def tb_properties(cv):
    page(cv, 3, 0, 16, 16)
    for i, y in enumerate((4, 8, 12)):
        cv.fill(Rect(5, y, 8, y + 3), WHITE, INK)
        if i < 2:
            cv.fill(Capsule(5.6, y + 1.4, 6.5, y + 2.4, 0.9) | Capsule(6.5, y + 2.4, 8.6, y - 0.4, 0.9),
                    GREEN)
        cv.pline(9, y + 1, 13, y + 1, GREY)


def tb_exit(cv):
    cv.fill(Rect(2, 1, 12, 16), DGREY, INK)
    cv.fill(Rect(3, 2, 11, 16), INK)
    cv.fill(Poly([(3, 2), (8, 4), (8, 17.5), (3, 16)]), BROWN, INK)
    cv.put(6, 10, GOLD)
    arrow(cv, 9, 9.5, 19.8, 9.5, GREEN, 4.2, 6)


TOOLBAR = (tb_open, tb_new, tb_add, tb_decompress, tb_about, tb_delete, tb_close, tb_sfx,
           tb_properties, tb_exit)


def toolbar():
    strip = Canvas(20 * len(TOOLBAR), 17, 1.0, MASK)
    for i, fn in enumerate(TOOLBAR):
        cell = Canvas(20, 17)
        fn(cell)
        strip.blit(cell, 20 * i, 0)
    return strip


# --------------------------------------------------------------------------
# The drag cursor: the pointer with a sheet of paper beside it.


def drag_cursor():
    cv = Canvas(32, 32)
    page(cv, 12, 13, 24, 29, 4)
    text_lines(cv, 14, 20, 19, 28)
    arrow_cursor(cv, 0, 0)
    return cv


# --------------------------------------------------------------------------
# Installer bitmaps (pixels).


def bands(top, bottom, n):
    """n colours from top to bottom."""
    return [tuple(int(round(top[i] + (bottom[i] - top[i]) * k / (n - 1))) for i in range(3))
            for k in range(n)]


def install_bitmap():
    """The side picture of the install dialog: 96 by 128, 16 colours."""
    cv = Canvas(96, 128, 1.0)
    shades = bands((24, 60, 150), (8, 16, 56), 6)
    for y in range(128):
        c = shades[min(5, y * 6 // 128)]
        for x in range(96):
            cv.put(x, y, c)
    pc = Canvas(96, 128, 5.0)
    pic_setup(pc)
    cv.blit(pc, 6, 28)
    return cv


GLYPHS = {
    "S": [[(3.7, 0.9), (3, 0.1), (1, 0.1), (0.3, 0.8), (0.3, 2), (1, 2.8), (3, 3.2), (3.7, 4),
           (3.7, 5.2), (3, 5.9), (1, 5.9), (0.3, 5.1)]],
    "e": [[(0.3, 4), (3.7, 4), (3.7, 3), (3, 2.1), (1, 2.1), (0.3, 3), (0.3, 5.1), (1, 5.9),
           (3.5, 5.9)]],
    "t": [[(1.5, 0.4), (1.5, 5.2), (2.2, 5.9), (3.3, 5.9)], [(0.2, 2.1), (3.1, 2.1)]],
    "u": [[(0.3, 2.1), (0.3, 5), (1.1, 5.9), (2.9, 5.9), (3.7, 5)], [(3.7, 2.1), (3.7, 5.9)]],
    "p": [[(0.3, 2.1), (0.3, 8)], [(0.3, 3), (1.1, 2.1), (2.9, 2.1), (3.7, 3), (3.7, 5),
                                   (2.9, 5.9), (1.1, 5.9), (0.3, 5)]],
}


def stroke_text(cv, text, x, y, unit, weight, colour, slant=0.22):
    """Draws text of GLYPHS with round strokes; (x, y) is the top left."""
    pen = x
    for ch in text:
        for line in GLYPHS[ch]:
            pts = [(pen + (u + (6 - v) * slant) * unit, y + v * unit) for (u, v) in line]
            shape = None
            for a, b in zip(pts, pts[1:]):
                seg = Capsule(a[0], a[1], b[0], b[1], weight * unit)
                shape = seg if shape is None else shape | seg
            cv.fill(shape, colour)
        pen += 5.2 * unit


def setup_bitmap():
    """The installer's full-screen backdrop: 1200 by 800, 16 colours, a deep
    blue fading down to near black with the word Setup in the top left."""
    w, h = 1200, 800
    cv = Canvas(w, h, 1.0)
    shades = bands((20, 70, 200), (0, 0, 24), 14)
    for y in range(h):
        c = shades[min(13, y * 14 // h)]
        cv.px[y * w:(y + 1) * w] = [c] * w
    stroke_text(cv, "Setup", 44, 34, 13, 1.15, (0, 0, 0))
    stroke_text(cv, "Setup", 38, 28, 13, 1.15, WHITE)
    return cv


# --------------------------------------------------------------------------
# Output


def icon(fn, sizes):
    out = []
    for n in sizes:
        cv = Canvas(n, n, n / 16.0)
        fn(cv)
        out.append(cv)
    return out


SMALL = (16, 32)

ICONS = {
    "app.ico": (pic_app, (16, 32, 48)),
    "exe.ico": (pic_exe, SMALL),
    "file.ico": (pic_file, SMALL),
    "bmp.ico": (pic_bmp, SMALL),
    "txt.ico": (pic_txt, SMALL),
    "zip.ico": (pic_zip, SMALL),
    "cogs.ico": (pic_cogs, SMALL),
    "lnk.ico": (pic_lnk, SMALL),
    "htm.ico": (pic_htm, SMALL),
    "med.ico": (pic_med, SMALL),
    "ico.ico": (pic_ico, SMALL),
    "redlight.ico": (pic_redlight, SMALL),
    "greenlight.ico": (pic_greenlight, SMALL),
    "hatch.ico": (pic_hatch, SMALL),
    "kiln.ico": (pic_kiln, SMALL),
    "setup.ico": (pic_setup, SMALL),
}


def outputs():
    """Every file name with its bytes."""
    files = {}
    for name, (fn, sizes) in ICONS.items():
        files[name] = icon_file(icon(fn, sizes))
    files["drag.cur"] = icon_file([drag_cursor()], hotspot=(0, 0))
    files["toolbar.bmp"] = bmp_file(toolbar(), 8)
    files["install.bmp"] = bmp_file(install_bitmap(), 4)
    files["setup.bmp"] = bmp_file(setup_bitmap(), 4, rle=True)
    return files


def describe(name, data):
    """What a written file holds, read back from its bytes: for icons and
    cursors a list of (width, height, bits, hot spot); for bitmaps one
    (width, height, bits, compression)."""
    if name.endswith(".bmp"):
        w, h, _, bits, comp = struct.unpack_from("<iiHHI", data, 18)
        return [(w, h, bits, comp)]
    _, kind, count = struct.unpack_from("<HHH", data, 0)
    out = []
    for i in range(count):
        w, h, _, _, a, b, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        hw, hh, _, bits = struct.unpack_from("<IiiHH", data, offset)[1:5]
        assert (hw, hh) == (w or 256, 2 * (h or 256)), name
        assert offset + size <= len(data), name
        out.append((w, h, bits, (a, b) if kind == 2 else None))
    return out


# What the programs rely on: sizes and colour depths named by their dialogs and
# windows, and the byte budgets of the stub and the builder.
REQUIRED = {
    "toolbar.bmp": [(200, 17, 8, 0)],
    "install.bmp": [(96, 128, 4, 0)],
    "setup.bmp": [(1200, 800, 4, 2)],
    "drag.cur": [(32, 32, 4, (0, 0))],
    "setup.ico": [(16, 16, 4, None), (32, 32, 4, None)],
    "hatch.ico": [(16, 16, 4, None), (32, 32, 4, None)],
    "kiln.ico": [(16, 16, 4, None), (32, 32, 4, None)],
}
BUDGET = {"hatch.ico": 1100, "kiln.ico": 1100}


def check(folder):
    """Compares a fresh drawing with the files in folder and checks what the
    programs rely on. Returns the number of problems found."""
    problems = 0
    for name, data in sorted(outputs().items()):
        path = os.path.join(folder, name)
        try:
            with open(path, "rb") as f:
                stored = f.read()
        except OSError:
            stored = None
        if stored != data:
            print("%s: differs from draw.py's output; run draw.py and commit" % name)
            problems += 1
        sizes = describe(name, data)
        if name.endswith(".ico") and [s[:2] for s in sizes[:2]] != [(16, 16), (32, 32)]:
            print("%s: needs 16 and 32 pixel images first, has %s" % (name, sizes))
            problems += 1
        if name in REQUIRED and sizes != REQUIRED[name]:
            print("%s: holds %s, needs %s" % (name, sizes, REQUIRED[name]))
            problems += 1
        if len(data) > BUDGET.get(name, len(data)):
            print("%s: %d bytes, over its budget of %d" % (name, len(data), BUDGET[name]))
            problems += 1
    return problems


def main(argv):
    if len(argv) > 1 and argv[1] == "--check":
        folder = argv[2] if len(argv) > 2 else os.path.dirname(os.path.abspath(__file__))
        problems = check(folder)
        print("art: %d problem(s)" % problems)
        return 1 if problems else 0
    folder = argv[1] if len(argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(folder, exist_ok=True)
    for name, data in sorted(outputs().items()):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
