# The shared 256-entry colour table of the frames and the variant carried by
# the held ("SHACK") frames, plus the named colours the dog is painted with.
# Start at COLOURS: every colour the dog uses sits at indices 15..182.

KEY_INDEX = 254
KEY_RGB = (0, 159, 91)

# Named colours in index order from 15 on.  Ramps run hi, base, shade, dark.
COLOURS = [
    ("outline", (52, 32, 26)),
    ("fur_hi", (255, 252, 242)),
    ("fur", (250, 234, 204)),
    ("fur_sh", (228, 198, 156)),
    ("fur_dk", (190, 150, 110)),
    ("muz_hi", (255, 255, 252)),
    ("muz", (255, 247, 232)),
    ("muz_sh", (240, 222, 192)),
    ("muz_dk", (204, 172, 132)),
    ("ear_hi", (238, 172, 102)),
    ("ear", (214, 138, 72)),
    ("ear_sh", (174, 102, 50)),
    ("ear_dk", (126, 70, 36)),
    ("far_hi", (218, 184, 140)),
    ("far", (200, 162, 118)),
    ("far_sh", (172, 132, 92)),
    ("far_dk", (138, 100, 70)),
    ("nose", (44, 32, 38)),
    ("nose_hi", (130, 116, 126)),
    ("eye", (30, 22, 28)),
    ("shine", (255, 255, 254)),
    ("eye_blue", (92, 84, 120)),
    ("tongue_hi", (255, 166, 176)),
    ("tongue", (238, 106, 122)),
    ("tongue_sh", (192, 70, 90)),
    ("mouth", (100, 32, 42)),
    ("collar_hi", (248, 96, 96)),
    ("collar", (214, 48, 60)),
    ("collar_sh", (156, 28, 42)),
    ("gold", (252, 208, 72)),
    ("gold_sh", (196, 146, 40)),
    ("tear_hi", (228, 246, 255)),
    ("tear", (132, 200, 255)),
    ("tear_sh", (72, 142, 226)),
    ("tear_ol", (40, 78, 160)),
    ("blush", (255, 170, 172)),
    ("z_fill", (236, 242, 255)),
    ("z_ol", (58, 68, 130)),
    ("yip", (255, 232, 96)),
    ("yip_sh", (232, 170, 40)),
    ("dust", (226, 216, 196)),
    ("dust_sh", (184, 172, 150)),
    ("heart", (246, 84, 110)),
    ("speed", (255, 255, 250)),
]

C = {}
for _i, (_name, _rgb) in enumerate(COLOURS):
    C[_name] = 15 + _i
assert 15 + len(COLOURS) <= 183

RAMP = {
    "fur": (C["fur_hi"], C["fur"], C["fur_sh"], C["fur_dk"]),
    "muz": (C["muz_hi"], C["muz"], C["muz_sh"], C["muz_dk"]),
    "ear": (C["ear_hi"], C["ear"], C["ear_sh"], C["ear_dk"]),
    "far": (C["far_hi"], C["far"], C["far_sh"], C["far_dk"]),
    "tongue": (C["tongue_hi"], C["tongue"], C["tongue_sh"], C["tongue_sh"]),
    "collar": (C["collar_hi"], C["collar"], C["collar_sh"], C["collar_sh"]),
    "gold": (C["gold"], C["gold"], C["gold_sh"], C["gold_sh"]),
    "tear": (C["tear_hi"], C["tear"], C["tear_sh"], C["tear_sh"]),
    "dust": (C["dust"], C["dust"], C["dust_sh"], C["dust_sh"]),
}

# Index ranges that the held frames' table changes and that no held-frame
# pixel may use.
SHACK_FREE = list(range(1, 15)) + list(range(183, 253))


def _filler(i, variant):
    """Unused entries: soft ramps, different in the two tables."""
    if 1 <= i <= 14:
        v = i * 17
        return (v, v, v) if variant == 0 else (min(255, v + 20), v, max(0, v - 10))
    if 183 <= i <= 252:
        k = i - 183  # 0..69
        hue = k // 14  # five ramps of 14 steps
        v = 40 + (k % 14) * 15
        ramps = [(v, v // 2, v // 3), (v // 3, v // 2, v), (v, v, v // 2),
                 (v // 2, v, v // 2 + 20), (v, v // 3, v)]
        r, g, b = ramps[hue]
        if variant == 1:
            r, g, b = g, b, r
            if (r, g, b) == ramps[hue]:
                r = min(255, r + 9)
        return (r, g, b)
    # 15..182 beyond the named colours and 253: a gentle colour cube,
    # identical in both tables.
    k = i - 15
    return (40 + (k * 37) % 200, 60 + (k * 53) % 180, 50 + (k * 71) % 190)


def table(variant=0):
    """256 (r, g, b) entries; variant 1 is the held frames' table."""
    t = []
    for i in range(256):
        if i == 0:
            t.append((0, 0, 0))
        elif i == 255:
            t.append((255, 255, 255))
        elif i == KEY_INDEX:
            t.append(KEY_RGB)
        elif 15 <= i < 15 + len(COLOURS):
            t.append(COLOURS[i - 15][1])
        else:
            t.append(_filler(i, variant))
    return t


def looks_like_key(rgb):
    r, g, b = rgb
    kr, kg, kb = KEY_RGB
    if rgb == KEY_RGB:
        return True
    if (r >> 3, g >> 2, b >> 3) == (kr >> 3, kg >> 2, kb >> 3):
        return True
    if (r >> 3, g >> 3, b >> 3) == (kr >> 3, kg >> 3, kb >> 3):
        return True
    return False
