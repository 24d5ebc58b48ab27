#!/usr/bin/env python3
# Generates Kibbo's 43 animation frames and the ZBMARKB logo as 8-bit BMP
# files, plus a contact sheet (docs/art/frames.png) to look at them.
# Start at generate(); the dog itself is drawn in sprite_rig / sprite_poses.
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import bitmapfont  # noqa: E402
import pngwrite  # noqa: E402
import sprite_logo  # noqa: E402
import sprite_palette as pal  # noqa: E402
import sprite_poses  # noqa: E402
from drawing import EMPTY  # noqa: E402

# (base name, frame count, width, height); the order the program loads them.
ACTIONS = [
    ("STAND", 6, 48, 32),
    ("WALK", 6, 48, 32),
    ("RUN", 6, 48, 32),
    ("CRY", 4, 40, 40),
    ("DANCE", 4, 56, 32),
    ("SIT", 2, 40, 24),
    ("SLEEP", 2, 48, 32),
    ("SHACK", 6, 50, 34),
    ("BARK", 1, 56, 32),
    ("KD", 2, 48, 32),
    ("SK", 4, 64, 40),
]
NO_RESOLUTION = {"BARK1", "KD1", "KD2", "ZBMARKB"}
PELS_PER_METER = 5690
LOGO_W, LOGO_H, LOGO_CORNER = 160, 50, 237
BMP_HEADER = 14
DIB_HEADER = 40
TABLE_BYTES = 1024


def frame_names():
    return [(base + str(i), base, w, h) for base, n, w, h in ACTIONS for i in range(1, n + 1)]


def stride_of(w):
    return (w + 3) & ~3


def packed_dib(rows, table, ppm):
    """rows: top-down lists of colour indices; returns the RT_BITMAP bytes."""
    h, w = len(rows), len(rows[0])
    stride = stride_of(w)
    head = struct.pack("<IiiHHIIiiII", DIB_HEADER, w, h, 1, 8, 0, stride * h,
                       ppm, ppm, 0, 0)
    tab = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in table)
    bits = bytearray()
    for row in reversed(rows):
        bits += bytes(row)
        bits += b"\0" * (stride - w)
    return head + tab + bytes(bits)


def bmp_file(dib):
    off = BMP_HEADER + DIB_HEADER + TABLE_BYTES
    return struct.pack("<2sIHHI", b"BM", BMP_HEADER + len(dib), 0, 0, off) + dib


def canvas_rows(canvas):
    return [[pal.KEY_INDEX if c == EMPTY else c for c in row] for row in canvas.pix]


# ---------------------------------------------------------------- checks

def parse_dib(data):
    """Returns (w, h, table, top-down rows) of a packed 8-bit DIB."""
    (size, w, h, planes, bpp, comp, simg, xp, yp, used, imp) = struct.unpack_from("<IiiHHIIiiII", data, 0)
    if (size, planes, bpp, comp, used, imp) != (40, 1, 8, 0, 0, 0) or h <= 0:
        raise ValueError("bad DIB header")
    stride = stride_of(w)
    if simg != stride * h or len(data) != 1064 + stride * h:
        raise ValueError("bad DIB size")
    table = [(data[40 + 4 * i + 2], data[40 + 4 * i + 1], data[40 + 4 * i]) for i in range(256)]
    if any(data[40 + 4 * i + 3] for i in range(256)):
        raise ValueError("reserved colour-table byte is not 0")
    rows = []
    for y in range(h):
        start = 1064 + (h - 1 - y) * stride
        rows.append(list(data[start:start + w]))
        if any(data[start + w:start + stride]):
            raise ValueError("row padding is not 0")
    return w, h, table, rows, xp, yp


def self_check(files):
    """Raises AssertionError when the set breaks a format, key or palette rule."""
    def need(cond, msg):
        if not cond:
            raise AssertionError(msg)

    parsed = {}
    for name, _, w, h in frame_names() + [("ZBMARKB", None, LOGO_W, LOGO_H)]:
        data = files[name]
        need(data[:2] == b"BM", name + ": no BM signature")
        need(struct.unpack_from("<I", data, 2)[0] == len(data), name + ": file size field")
        need(struct.unpack_from("<I", data, 10)[0] == 1078, name + ": bits offset")
        need(struct.unpack_from("<HH", data, 6) == (0, 0), name + ": reserved fields")
        dib = data[BMP_HEADER:]
        fw, fh, table, rows, xp, yp = parse_dib(dib)
        need((fw, fh) == (w, h), name + ": size")
        need(len(dib) == 1064 + stride_of(w) * h, name + ": resource size")
        ppm = 0 if name in NO_RESOLUTION else PELS_PER_METER
        need(xp == ppm and yp == ppm, name + ": resolution fields")
        parsed[name] = (table, rows)

    stand = parsed["STAND1"][0]
    shack = parsed["SHACK1"][0]
    free = set(pal.SHACK_FREE)
    for tab in (stand, shack):
        need(tab[254] == pal.KEY_RGB, "key entry")
        for i, rgb in enumerate(tab):
            if i != 254:
                need(not pal.looks_like_key(rgb), "entry %d can be taken for the key" % i)
    for i in range(256):
        if i in free:
            need(stand[i] != shack[i], "held table must differ at %d" % i)
        else:
            need(stand[i] == shack[i], "held table must match at %d" % i)

    for name, base, w, h in frame_names():
        table, rows = parsed[name]
        need(table == (shack if base == "SHACK" else stand), name + ": colour table")
        for x, y in ((0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1)):
            need(rows[y][x] == pal.KEY_INDEX, name + ": corner is not the key")
        used = set(c for row in rows for c in row)
        need(0 not in used and 255 not in used, name + ": uses index 0 or 255")
        if base == "SHACK":
            need(not (used & free), name + ": uses an index the held table changes")
        need(len(used) > 4, name + ": looks empty")
        # The figure should stand on the bottom edge.
        need(any(c != pal.KEY_INDEX for c in rows[h - 1] + rows[h - 2]),
             name + ": nothing near the bottom edge")
    ltab, lrows = parsed["ZBMARKB"]
    need(lrows[0][0] == LOGO_CORNER, "ZBMARKB: top-left pixel index")


# ---------------------------------------------------------------- contact sheet

SHEET_SCALE = 4
CHECK_A, CHECK_B = (150, 150, 156), (176, 176, 182)
SHEET_BG = (96, 98, 106)
LABEL = (255, 255, 255)


def contact_sheet(frames, logo_rows, logo_table, table_of):
    """frames: list of (name, rows); lays them out one action per line."""
    s = SHEET_SCALE
    pad = 12
    label_h = 7 * 2 + 6
    lines = []
    cur, cur_base = [], None
    for name, rows in frames:
        base = name.rstrip("0123456789")
        if base != cur_base and cur:
            lines.append(cur)
            cur = []
        cur_base = base
        cur.append((name, rows))
    if cur:
        lines.append(cur)
    width = max(pad + sum(len(r[0]) * s + pad for _, r in line) for line in lines)
    width = max(width, LOGO_W * s + 2 * pad)
    height = pad
    for line in lines:
        height += max(len(r) for _, r in line) * s + label_h + pad
    height += LOGO_H * s + label_h + pad
    img = [[SHEET_BG] * width for _ in range(height)]

    def put_label(x, y, text):
        def put(px, py):
            if 0 <= px < width and 0 <= py < height:
                img[py][px] = LABEL
        bitmapfont.draw_text(put, x, y, text, 2)

    def paste(rows, table, x0, y0, keyed):
        for y, row in enumerate(rows):
            for x, c in enumerate(row):
                for sy in range(s):
                    for sx in range(s):
                        px, py = x0 + x * s + sx, y0 + y * s + sy
                        if keyed and c == pal.KEY_INDEX:
                            col = CHECK_A if ((px // 8) + (py // 8)) % 2 == 0 else CHECK_B
                        else:
                            col = table[c]
                        img[py][px] = col

    y = pad
    for line in lines:
        x = pad
        lh = max(len(r) for _, r in line) * s
        for name, rows in line:
            put_label(x, y, name)
            fh = len(rows) * s
            paste(rows, table_of(name), x, y + label_h + (lh - fh), True)
            x += len(rows[0]) * s + pad
        y += lh + label_h + pad
    put_label(pad, y, "ZBMARKB")
    paste(logo_rows, logo_table, pad, y + label_h, False)
    return width, height, img


# ---------------------------------------------------------------- entry

def build():
    """Returns {name: bmp bytes}, the frame rows and the logo."""
    stand_t = pal.table(0)
    shack_t = pal.table(1)
    canvases = sprite_poses.render_all()
    files = {}
    frames = []
    for name, base, w, h in frame_names():
        cv = canvases[name]
        if (cv.w, cv.h) != (w, h):
            raise AssertionError("%s drawn at %dx%d" % (name, cv.w, cv.h))
        rows = canvas_rows(cv)
        frames.append((name, rows))
        ppm = 0 if name in NO_RESOLUTION else PELS_PER_METER
        files[name] = bmp_file(packed_dib(rows, shack_t if base == "SHACK" else stand_t, ppm))
    logo_rows, logo_table = sprite_logo.render()
    files["ZBMARKB"] = bmp_file(packed_dib(logo_rows, logo_table, 0))
    return files, frames, (logo_rows, logo_table), (stand_t, shack_t)


def generate(root):
    files, frames, (logo_rows, logo_table), (stand_t, shack_t) = build()
    self_check(files)
    fdir = os.path.join(root, "resources", "frames")
    os.makedirs(fdir, exist_ok=True)
    for name, base, _, _ in frame_names():
        with open(os.path.join(fdir, name + ".bmp"), "wb") as f:
            f.write(files[name])
    with open(os.path.join(root, "resources", "ZBMARKB.bmp"), "wb") as f:
        f.write(files["ZBMARKB"])
    adir = os.path.join(root, "docs", "art")
    os.makedirs(adir, exist_ok=True)
    w, h, img = contact_sheet(frames, logo_rows, logo_table,
                              lambda n: shack_t if n.startswith("SHACK") else stand_t)
    pngwrite.write_png(os.path.join(adir, "frames.png"), w, h, img)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    generate(sys.argv[1] if len(sys.argv) > 1 else os.path.normpath(os.path.join(here, "..", "..")))
