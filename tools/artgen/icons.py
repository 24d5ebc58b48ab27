# Kibbo's icon (IDI_ICON1: the puppy's head, 16 and 256 colours) and pointer
# cursor (IDC_POINTER: a pointing dog paw, hot spot on the tip of its toe).
# Start at generate(); head() and paw() lay the pictures out as shapes.
#
# The icon is an ordinary .ico file: windres numbers its two images 1 and 2.
# The cursor is written as its two raw resources (the group and the image with
# its hot spot), since windres' CURSOR statement would number the image 1 and
# the cursor image must be number 3.
import os
import struct
import zlib

from icon_raster import Ellipse, lambert, outline, rasterize

SIZE = 32

# ----------------------------------------------------------------- the head

# Materials and their colours (red, green, blue): shadow, middle, light.
MATERIALS = {
    "line":   ((45, 25, 15), (45, 25, 15), (45, 25, 15)),
    "fur":    ((190, 122, 60), (228, 168, 98), (248, 212, 156)),
    "ear":    ((96, 50, 26), (140, 78, 40), (176, 108, 62)),
    "muzzle": ((214, 194, 164), (246, 236, 214), (255, 250, 238)),
    "dark":   ((18, 12, 12), (28, 20, 20), (70, 60, 60)),
    "white":  ((255, 255, 255), (255, 255, 255), (255, 255, 255)),
    "tongue": ((176, 52, 72), (232, 98, 118), (248, 150, 165)),
    "collar": ((130, 18, 24), (200, 38, 40), (236, 90, 80)),
    "tag":    ((190, 140, 20), (246, 198, 46), (255, 236, 140)),
}

# Which material each part of the head is made of.
PART_MATERIAL = {
    "collar": "collar", "tag": "tag", "ear_l": "ear", "ear_r": "ear",
    "head": "fur", "patch": "ear", "muzzle": "muzzle", "tongue": "tongue",
    "eye_l": "dark", "eye_r": "dark", "nose": "dark",
}


def head_parts():
    """The puppy's head, front view, back to front: a collar peeking out below
    the chin, floppy ears over the sides of the head, a brown patch round the
    right eye, a pale muzzle with the nose and a little tongue."""
    return [
        ("collar", Ellipse(16.0, 26.8, 7.5, 2.3)),
        ("tag", Ellipse(16.0, 29.2, 1.9, 1.9)),
        ("head", Ellipse(16.0, 15.2, 10.6, 9.6)),
        ("patch", Ellipse(20.2, 12.6, 3.7, 3.5, 10)),
        ("muzzle", Ellipse(16.0, 20.4, 6.4, 4.4)),
        ("tongue", Ellipse(17.0, 23.2, 1.8, 1.9)),
        ("ear_l", Ellipse(4.6, 16.0, 3.3, 8.4, 16)),
        ("ear_r", Ellipse(27.4, 16.0, 3.3, 8.4, -16)),
        ("eye_l", Ellipse(12.0, 13.4, 2.1, 2.7)),
        ("eye_r", Ellipse(20.0, 13.4, 2.1, 2.7)),
        ("nose", Ellipse(16.0, 18.1, 2.5, 1.7)),
    ]


HEAD_LINES = [("ear_l", "head"), ("ear_r", "head"), ("ear_l", "patch"), ("ear_r", "patch"),
              ("head", "collar"), ("muzzle", "collar"), ("tongue", "collar"),
              ("collar", "tag")]

# Pixels painted over the shapes: the eyes' shine and the mouth under the nose.
HEAD_DETAILS = {
    (11, 12): "white", (19, 12): "white", (12, 14): "white", (20, 14): "white",
    (16, 20): "line", (15, 21): "line", (14, 21): "line", (17, 21): "line", (18, 21): "line",
}


def head():
    """The head as a grid of (material, light 0..1), None where transparent."""
    parts = head_parts()
    shapes = dict(parts)
    grid = rasterize(SIZE, SIZE, parts)
    lines = outline(grid, HEAD_LINES)
    pic = [[None] * SIZE for _ in range(SIZE)]
    for y in range(SIZE):
        for x in range(SIZE):
            part = grid[y][x]
            if part is None:
                continue
            if lines[y][x]:
                pic[y][x] = ("line", 0.5)
            else:
                n = shapes[part].normal(x + 0.5, y + 0.5)
                pic[y][x] = (PART_MATERIAL[part], lambert(n))
    for (x, y), material in HEAD_DETAILS.items():
        pic[y][x] = (material, 0.5 if material == "line" else 0.9)
    return pic


def ramp(material, t):
    """Colour of a material at light t (0 shadow .. 1 lit)."""
    dark, mid, light = MATERIALS[material]
    a, b, u = (dark, mid, t / 0.5) if t < 0.5 else (mid, light, (t - 0.5) / 0.5)
    return tuple(round(p + (q - p) * u) for p, q in zip(a, b))


# 16 colours: index 0 is black (under the transparent pixels), then a few
# shades per material, picked by light level.
TABLE16 = [(0, 0, 0)]
LEVELS16 = {}
for _m, _levels in (("line", (0.5,)), ("fur", (0.1, 0.5, 0.9)), ("ear", (0.2, 0.75)),
                    ("muzzle", (0.25, 0.75)), ("dark", (0.3,)), ("white", (0.5,)),
                    ("tongue", (0.2, 0.7)), ("collar", (0.3, 0.8)), ("tag", (0.6,))):
    LEVELS16[_m] = []
    for _t in _levels:
        LEVELS16[_m].append((_t, len(TABLE16)))
        TABLE16.append(ramp(_m, _t))
assert len(TABLE16) == 16

# 256 colours: a ramp of 16 light levels per material from index 16 on.
RAMP = 16
TABLE256 = [(0, 0, 0)] * 256
BASE256 = {}
for _i, _m in enumerate(MATERIALS):
    BASE256[_m] = 16 + _i * RAMP
    for _k in range(RAMP):
        TABLE256[16 + _i * RAMP + _k] = ramp(_m, _k / (RAMP - 1))


def index16(material, t):
    return min(LEVELS16[material], key=lambda lv: abs(lv[0] - t))[1]


def index256(material, t):
    return BASE256[material] + min(RAMP - 1, int(t * RAMP))


def and_mask(pic):
    """1 bit per pixel, 1 where the screen shows through; rows bottom-up."""
    rows = b""
    for y in reversed(range(SIZE)):
        bits = 0
        for x in range(SIZE):
            bits = bits << 1 | (pic[y][x] is None)
        rows += bits.to_bytes(SIZE // 8, "big")
    return rows


def icon_image(pic, bpp, table, index):
    """One RT_ICON image: header (height doubled for the two masks), colour
    table, XOR bits and AND mask, rows bottom-up."""
    xor_size = SIZE * SIZE * bpp // 8
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, bpp, 0, xor_size, 0, 0, 0, 0)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in table)
    xor = bytearray()
    for y in reversed(range(SIZE)):
        idx = [0 if p is None else index(*p) for p in pic[y]]
        if bpp == 4:
            xor += bytes(idx[i] << 4 | idx[i + 1] for i in range(0, SIZE, 2))
        else:
            xor += bytes(idx)
    return header + colours + bytes(xor) + and_mask(pic)


def ico_file(images):
    """An .ico file: directory of (width, colour count, bpp, image) entries."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for colours, bpp, data in images:
        out += struct.pack("<BBBBHHII", SIZE, SIZE, colours, 0, 1, bpp, len(data), offset)
        offset += len(data)
        body += data
    return out + body


# ---------------------------------------------------------------- the paw

HOT_SPOT = (7, 0)
CURSOR_ID = 3


# A dog paw pointing up with one toe, drawn pixel by pixel: at one bit per
# pixel every pixel counts. '#' black, 'o' white, '.' transparent. The tip of
# the toe on the top row is the hot spot; the other toes curl over the palm,
# the dewclaw sticks out on the left, the palm shows its beans and pad, and a
# fluffy cuff closes it at the wrist.
PAW_ART = """
......###.......................
.....#ooo#......................
.....#ooo#......................
.....#ooo#......................
.....#ooo#......................
.....#ooo#.##...................
.....#ooo##oo#.##...............
.....#ooo#oooo#oo#..............
.....#ooo#oooo#ooo#.##..........
.....#ooo#oooo#ooo#oo#..........
..##.#ooo#oooo#ooo#ooo#.........
.#oo##ooo#oooo#ooo#ooo#.........
.#ooo#ooooooooooooooooo#........
..#oo#ooo##ooo##ooo##oo#........
..#ooo#oo##oo####oo##oo#........
...#ooooooooo####oooooo#........
...#ooooooooooooooooooo#........
....#oooooo######ooooo#.........
....#ooooo########oooo#.........
.....#oooo########ooo#..........
.....#ooooo######oooo#..........
......#oooooooooooooo#..........
.......##############...........
......#ooooooooooooooo#.........
......#ooooooooooooooo#.........
......#ooooooooooooooo#.........
.......#o#o#o#o#o#o#o#..........
........#.#.#.#.#.#.#...........
................................
................................
................................
................................
"""


def paw():
    """The paw as rows of 'black', 'white' or None (transparent)."""
    colour = {"#": "black", "o": "white", ".": None}
    rows = PAW_ART.strip("\n").split("\n")
    assert len(rows) == SIZE and all(len(r) == SIZE for r in rows)
    return [[colour[c] for c in row] for row in rows]


def cursor_image(pic):
    """RT_CURSOR image: hot spot, then a 1 bpp bitmap (black/white table) with
    XOR and AND masks. Black is XOR 0 / AND 0, white XOR 1 / AND 0, and
    transparent XOR 0 / AND 1."""
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 1, 0, SIZE * SIZE // 8, 0, 0, 0, 0)
    colours = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    xor = b""
    for y in reversed(range(SIZE)):
        bits = 0
        for x in range(SIZE):
            bits = bits << 1 | (pic[y][x] == "white")
        xor += bits.to_bytes(SIZE // 8, "big")
    return struct.pack("<HH", *HOT_SPOT) + header + colours + xor + and_mask(pic)


def cursor_group(image):
    """RT_GROUP_CURSOR: one entry naming the image by number."""
    return (struct.pack("<HHH", 0, 2, 1)
            + struct.pack("<HHHHIH", SIZE, 2 * SIZE, 1, 1, len(image), CURSOR_ID))


# ------------------------------------------------------------------ output

def files():
    pic = head()
    icon = ico_file([
        (16, 4, icon_image(pic, 4, TABLE16, index16)),
        (0, 8, icon_image(pic, 8, TABLE256, index256)),
    ])
    image = cursor_image(paw())
    return {
        "resources/IDI_ICON1.ico": icon,
        "resources/cursor/IDC_POINTER.image3.bin": image,
        "resources/cursor/IDC_POINTER.group.bin": cursor_group(image),
    }


def write_files(root, made):
    """Writes {path under root: bytes}, making folders as needed."""
    for rel, data in made.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


def generate(root):
    write_files(root, files())


# ----------------------------------------------------------------- preview

def png(path, rows):
    """Writes rows of (r, g, b) as an 8-bit RGB PNG."""
    w, h = len(rows[0]), len(rows)
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in rows)

    def chunk(tag, data):
        return (struct.pack(">I", len(data)) + tag + data
                + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def preview(path, scale=8):
    """The 16-colour icon, the 256-colour icon and the cursor side by side,
    each over a checkerboard that shows what is transparent; the cursor's hot
    spot is marked in red."""
    pic = head()
    cur = paw()
    checker = lambda x, y: (200, 200, 200) if (x // 4 + y // 4) % 2 else (160, 160, 160)
    views = [
        lambda x, y: checker(x, y) if pic[y][x] is None else TABLE16[index16(*pic[y][x])],
        lambda x, y: checker(x, y) if pic[y][x] is None else TABLE256[index256(*pic[y][x])],
        lambda x, y: ((230, 0, 0) if (x, y) == HOT_SPOT else
                      checker(x, y) if cur[y][x] is None else
                      (0, 0, 0) if cur[y][x] == "black" else (255, 255, 255)),
    ]
    gap = 2
    rows = []
    for py in range(SIZE * scale):
        row = []
        for view in views:
            row += [view(px // scale, py // scale) for px in range(SIZE * scale)]
            row += [(255, 255, 255)] * gap * scale
        rows.append(row)
    png(path, rows)


if __name__ == "__main__":
    import sys
    here = os.path.dirname(os.path.abspath(__file__))
    if sys.argv[1:2] == ["--preview"]:
        preview(sys.argv[2] if len(sys.argv) > 2 else
                os.path.join(here, "..", "..", "docs", "art", "icon-cursor.png"))
    else:
        generate(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(here)))
