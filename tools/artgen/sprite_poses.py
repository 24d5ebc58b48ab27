# Poses of every action, frame by frame, as data for the rig in sprite_rig,
# plus the small effects drawn beside the dog (tears, Z, bark lines, notes).
# Start at render_all(); each action has one function returning its frames.
import math
import os
import sys

from drawing import EMPTY, Canvas, outline, stamp
from sprite_palette import C
from sprite_rig import Frame, HIPS, draw_dog, pose, scruff_tip

SIZES = {"STAND": (48, 32), "WALK": (48, 32), "RUN": (48, 32), "CRY": (40, 40),
         "DANCE": (56, 32), "SIT": (40, 24), "SLEEP": (48, 32), "SHACK": (50, 34),
         "BARK": (56, 32), "KD": (48, 32), "SK": (64, 40)}


SPARE = 12


def ground(h):
    """Paw-centre height that puts the paws' outline on the bottom row."""
    return h - 2.6


def frame(base, p, effects=()):
    w, h = SIZES[base]
    if os.environ.get("ARTGEN_DEBUG"):
        q = dict(p)
        q["oy"] = p["oy"] + SPARE
        probe = Canvas(w, h + 2 * SPARE)
        draw_dog(probe, q)
        top = min(y for y in range(probe.h) if any(c != EMPTY for c in probe.pix[y]))
        if top < SPARE:
            sys.stderr.write("%s: figure reaches %d rows above its frame\n" % (base, SPARE - top))
    # Drawn with spare rows below so a figure that reaches past the bottom
    # is noticed instead of silently cut.
    cv = Canvas(w, h + SPARE)
    draw_dog(cv, p)
    for fx in effects:
        fx(cv)
    over = [y - h + 1 for y in range(h, h + SPARE) if any(c != EMPTY for c in cv.pix[y])]
    if over:
        raise AssertionError("%s pose reaches %d rows below its frame" % (base, max(over)))
    cv.h = h
    cv.pix = cv.pix[:h]
    cv.tag = cv.tag[:h]
    if os.environ.get("ARTGEN_DEBUG"):
        top = any(c != EMPTY for c in cv.pix[0])
        side = any(row[0] != EMPTY or row[-1] != EMPTY for row in cv.pix)
        if top or side:
            sys.stderr.write("%s touches the %s edge\n" % (base, "top" if top else "side"))
    return settle(cv)


def settle(cv):
    """Drop the picture so its lowest pixel sits on the bottom row: the
    program anchors every frame by its bottom edge."""
    low = max((y for y in range(cv.h) if any(c != EMPTY for c in cv.pix[y])), default=cv.h - 1)
    d = cv.h - 1 - low
    if d > 0:
        cv.pix = [[EMPTY] * cv.w for _ in range(d)] + cv.pix[:cv.h - d]
        cv.tag = [[EMPTY] * cv.w for _ in range(d)] + cv.tag[:cv.h - d]
    return cv


def hip(p, name):
    return Frame(p).body(*HIPS[name])


def hang(p, name, dx, dy):
    """Place a paw relative to its hip (for legs in the air)."""
    hx, hy = hip(p, name)
    p[name] = (hx + dx - p["ox"], hy + dy - p["oy"])


# ---------------------------------------------------------------- effects

def effect(pattern, x, y, cmap, line):
    def draw(cv):
        before = set()
        for j, row in enumerate(pattern):
            for i, ch in enumerate(row):
                if ch in cmap and cv.inside(x + i, y + j):
                    before.add((x + i, y + j))
        stamp(cv, x, y, pattern, cmap, 9)
        outline(cv, line, only=before, tag=9)
    return draw


TEAR = {"h": C["tear_hi"], "t": C["tear"], "s": C["tear_sh"]}
ZED = {"z": C["z_fill"]}
YIP = {"y": C["yip"], "s": C["yip_sh"]}
HEART = {"h": C["heart"], "w": C["tongue_hi"]}


def tear(x, y, big=False):
    pat = [" t ", "htt", "tts"] if big else ["t ", "hs"]
    return effect(pat, x, y, TEAR, C["tear_ol"])


def zed(x, y, size):
    pats = {
        4: ["zzzz", "  z ", " z  ", "zzzz"],
        5: ["zzzzz", "   z ", "  z  ", " z   ", "zzzzz"],
    }
    return effect(pats[size], x, y, ZED, C["z_ol"])


def note(x, y):
    return effect(["  yy", "  y y", "  y", "yyy", "yy"], x, y, YIP, C["outline"])


def heart(x, y):
    return effect(["hh hh", "hwhhh", " hhh ", "  h  "], x, y, HEART, C["outline"])


def bark_lines(x, y, spread):
    pats = []
    # three short strokes fanning out in front of the mouth
    pats.append(effect(["yyy"], x - 3 - spread, y, YIP, C["outline"]))
    pats.append(effect(["yy  ", "  yy"], x - 4 - spread, y - 4 - spread, YIP, C["outline"]))
    pats.append(effect(["  yy", "yy  "], x - 4 - spread, y + 3 + spread, YIP, C["outline"]))
    return pats


def puff(x, y, big):
    pat = [" dd ", "dddd", " dd "] if big else ["dd", "dd"]
    return effect(pat, x, y, {"d": C["dust"]}, C["dust_sh"])


def spark(x, y):
    return effect([" y ", "yyy", " y "], x, y, YIP, C["outline"])


# ---------------------------------------------------------------- actions

def stand():
    g = ground(32)
    tails = [20, 48, 66, 48, 20, 2]
    breath = [0.0, 0.25, 0.5, 0.5, 0.25, 0.0]
    out = []
    for i in range(6):
        b = breath[i]
        p = pose(tail=tails[i], curl=-16 + i % 2 * 6, bsy=1.0 + b * 0.08, by=19.0 - b * 0.6,
                 hdy=-5.6 - b * 1.2, ear=8 + b * 6, eye="blink" if i == 3 else "open")
        for leg in ("fn", "ff", "bn", "bf"):
            p[leg] = (p[leg][0], g)
        out.append(frame("STAND", p))
    return out


def gait(t, x0, stride, lift, duty, g):
    """Paw position for phase t in a walk: stance on the ground, then a swing."""
    t %= 1.0
    if t < duty:
        return (x0 - stride + 2 * stride * t / duty, g)
    s = (t - duty) / (1 - duty)
    return (x0 + stride - 2 * stride * s, g - lift * math.sin(math.pi * s))


def walk():
    g = ground(32)
    base = pose()
    phase = {"fn": 0.0, "bf": 0.25, "ff": 0.5, "bn": 0.75}
    out = []
    for i in range(6):
        t = i / 6.0
        bob = 0.5 * math.cos(4 * math.pi * t)
        p = pose(by=19.0 - bob, hdy=-5.6 - bob * 0.6, tail=40 + 22 * math.sin(2 * math.pi * t),
                 ear=10 + 10 * math.cos(2 * math.pi * t), ha=2 * math.sin(4 * math.pi * t))
        for leg, ph in phase.items():
            x0 = base[leg][0]
            p[leg] = gait(t + ph, x0, 2.6, 3.0, 0.6, g)
            if p[leg][1] < g - 0.5:
                p["paw_angle"][leg] = 15 if leg[0] == "b" else -10
        out.append(frame("WALK", p))
    return out


def run():
    g = ground(32)
    # (body tilt, body dy, stretch, fn, ff, bn, bf, ear, tail)
    keys = [
        # gathered: all four paws under the body
        (-4, 0.6, 0.92, (25.0, g), (27.5, g - 1.0), (27.0, g - 1.5), (30.0, g), 60, 70),
        # push-off from the back legs, front reaching
        (8, -0.5, 1.02, (15.5, g - 3.0), (18.0, g - 1.5), (36.0, g), (38.5, g - 1.0), 70, 85),
        # full stretch in the air
        (4, -1.0, 1.10, (13.5, g - 1.0), (16.0, g - 2.0), (40.5, g - 1.5), (42.5, g - 0.5), 80, 95),
        # front landing
        (-6, 0.0, 1.04, (17.0, g), (19.5, g - 0.5), (38.0, g - 3.0), (40.0, g - 2.0), 65, 85),
        # front paws pass under, back legs swinging forward
        (-8, 0.6, 0.95, (22.5, g), (20.5, g - 1.0), (32.0, g - 3.5), (34.5, g - 2.5), 50, 70),
        # back paws land behind the front ones
        (-2, 0.3, 0.92, (27.0, g - 1.5), (24.5, g), (29.0, g), (31.5, g - 0.5), 55, 60),
    ]
    out = []
    for ba, dy, st, fn, ff, bn, bf, ear, tail in keys:
        p = pose(ba=ba, by=19.2 + dy, bsx=st, bsy=1.0 / math.sqrt(st), hdy=-5.0, hdx=-5.2 + (st - 1) * 6,
                 ha=-4 + ba * 0.3, ear=ear, tail=tail, curl=-6, jaw=14, fn=fn, ff=ff, bn=bn, bf=bf,
                 knee={"fn": -1, "ff": -1, "bn": -1, "bf": -1})
        out.append(frame("RUN", p))
    return out


def sit_pose(h, **kw):
    g = ground(h)
    d = dict(ba=38, bsx=0.92, hdx=-2.2, hdy=-3.8, tail=95, curl=-10)
    d.update(kw)
    p = pose(**d)
    p["knee"] = {"fn": 1, "ff": 1, "bn": 1, "bf": 1}
    for leg, x in (("fn", 14.5 + kw.get("ox", 0)), ("ff", 17.5 + kw.get("ox", 0)),
                   ("bn", 20.5 + kw.get("ox", 0)), ("bf", 24.5 + kw.get("ox", 0))):
        p[leg] = (x - p["ox"], g - p["oy"])
    return p


def sit():
    out = []
    for i in range(2):
        p = sit_pose(24, ba=44, bx=22.0, by=14.8, bsx=0.76, hdy=-0.6, hdx=-2.6, tail=52 + 20 * i, curl=-24 - 8 * i,
                     ear=6 + 10 * i, eye="open" if i == 0 else "happy", ha=2 * i)
        out.append(frame("SIT", p))
    return out


def cry():
    out = []
    jaws = [28, 36, 30, 38]
    # Tear drops in head coordinates: arcs thrown up off the shut eye, and
    # drops falling in front of the chest.
    drops = [
        [(-2.0, -10.0, False), (3.0, -12.0, True), (-9.5, 10.0, True), (-6.0, 14.5, False)],
        [(-3.5, -12.5, True), (4.0, -10.5, False), (-8.5, 13.0, False), (-6.0, 10.5, True)],
        [(-1.0, -11.0, True), (4.0, -13.5, False), (-9.5, 8.5, False), (-8.0, 15.5, True)],
        [(-4.0, -11.0, False), (2.5, -11.5, True), (-10.0, 12.0, True), (-5.5, 16.0, False)],
    ]
    for i in range(4):
        k = i % 2
        p = sit_pose(40, bx=22.0, by=28.4, ox=2.0, oy=0.0, ha=34 + k * 5, hdy=-4.6 - k * 0.6,
                     hdx=-2.8, jaw=jaws[i], eye="cry", blush=False, ear=30 + 8 * k,
                     tail=112, curl=-4)
        f = Frame(p)
        fx = []
        for u, v, big in drops[i]:
            x, y = f.head(u, v)
            fx.append(tear(int(round(x)) - 1, int(round(y)) - 1, big))
        out.append(frame("CRY", p, fx))
    return out

def dance():
    g = ground(32)
    out = []
    # (sway, body x, near paw dx, dy, far paw dx, dy, lift near hind, lift far hind)
    keys = [
        (-6, 29.0, -7.0, -2.5, -3.0, 3.5, 0.0, 2.0),
        (5, 30.0, -4.5, 3.5, -6.5, -3.5, 2.0, 0.0),
        (-9, 29.5, -6.5, -4.0, -2.5, 3.0, 0.0, 2.5),
        (8, 30.5, -3.5, 4.0, -6.0, -5.0, 2.5, 0.0),
    ]
    for i, (sway, bx, ndx, ndy, fdx, fdy, ln, lf) in enumerate(keys):
        p = pose(ba=76 + sway, bx=bx, by=19.5, bsx=0.8, bsy=0.95, hdx=-1.2 + sway * 0.1,
                 hdy=-3.4, ha=-6 + sway * 0.8, eye="happy", jaw=18, tongue=True,
                 tail=18 + sway * 3, curl=-22, ear=24 + sway * 3, arm_front=True)
        p["knee"] = {"fn": -1, "ff": -1, "bn": 1, "bf": 1}
        p["paw_angle"] = {"fn": 40, "ff": 40}
        hang(p, "fn", ndx, ndy)
        hang(p, "ff", fdx, fdy)
        p["bn"] = (bx - 3.0 - ln, g - ln)
        p["bf"] = (bx + 1.0 + lf, g - lf)
        fx = [note(5 + 3 * (i % 2), 3 + 4 * (i % 2))]
        if i % 2:
            fx.append(note(46, 3))
        else:
            fx.append(spark(47, 9))
        out.append(frame("DANCE", p, fx))
    return out


def sleep():
    g = ground(32)
    out = []
    for i in range(2):
        b = 0.5 * i
        p = pose(bx=28.0, by=24.6 - b * 0.6, bsx=1.02, bsy=0.86 + b * 0.1, ba=-3, hdx=-4.2,
                 hdy=-0.8 - b * 0.4, ha=-8, eye="closed", ear=-6, tail=150, curl=34,
                 tail_len=1.1, collar=True, blush=True)
        p["knee"] = {"fn": 1, "ff": 1, "bn": -1, "bf": -1}
        p["fn"] = (15.5, g)
        p["ff"] = (18.5, g)
        p["bn"] = (28.5, g)
        p["bf"] = (32.0, g - 0.5)
        fx = [zed(13, 7, 4), zed(5, 0, 5)] if i == 0 else [zed(10, 7, 4), zed(2, 1, 5)]
        out.append(frame("SLEEP", p, fx))
    return out


def held(p, x, y):
    """Move the figure so the pinched scruff sits at (x, y)."""
    tx, ty = scruff_tip(Frame(p))
    p["bx"] += x - tx
    p["by"] += y - ty


def shack():
    out = []
    # paw offsets from the hips: near front, far front, near back, far back
    kicks = [
        ((-5.0, 5.5), (-3.0, 6.5), (-2.5, 6.5), (1.5, 7.0)),
        ((-7.0, 2.5), (-2.0, 7.0), (0.5, 7.0), (-4.5, 5.5)),
        ((-4.0, 6.0), (-6.5, 3.5), (-5.0, 5.0), (2.5, 7.0)),
        ((-3.0, 6.5), (-4.5, 5.5), (-1.5, 7.0), (4.5, 5.5)),
        ((-7.0, 3.0), (-2.5, 7.0), (1.5, 7.0), (-3.5, 6.0)),
        ((-4.5, 6.0), (-7.0, 2.0), (-4.5, 5.5), (2.0, 7.0)),
    ]
    sway = [0, 4, 7, 3, -3, -5]
    for i in range(6):
        s = sway[i]
        p = pose(ba=70 + s, bsx=0.9, bsy=0.95, hdx=-1.6, hdy=-2.6, ha=-2 + s * 0.6,
                 eye="wide", jaw=0 if i % 3 else 12, tail=64 - s * 2, curl=16, tail_len=0.9,
                 ear=-10 - s * 1.5, scruff=True, brow="sad")
        held(p, 28.0 - s * 0.4, 1.0)
        p["knee"] = {"fn": 1, "ff": 1, "bn": -1, "bf": -1}
        p["paw_angle"] = {"fn": -40, "ff": -40, "bn": -60, "bf": -60}
        for leg, (dx, dy) in zip(("fn", "ff", "bn", "bf"), kicks[i]):
            hang(p, leg, dx, dy - (2.5 if leg[0] == "b" else 0.5))
        f = Frame(p)
        hx, hy = f.head(-2.0, -7.5)
        fx = [tear(int(hx) - 3 + i % 2, int(hy) + 1 + i % 3)]
        if i % 3 == 1:
            fx.append(effect(["s ", " s", "s "], 6, 18 + i % 2 * 3, {"s": C["speed"]}, C["outline"]))
        out.append(frame("SHACK", p, fx))
    return out


def bark():
    g = ground(32)
    p = pose(bx=34.0, ba=8, by=18.6, hdx=-5.6, hdy=-4.8, ha=14, jaw=34, eye="wide", ear=30,
             tail=20, curl=-20, fn=(25.0, g), ff=(28.5, g), bn=(40.0, g), bf=(43.5, g),
             blush=False)
    f = Frame(p)
    mx, my = f.head(-9.0, 3.5)
    return [frame("BARK", p, bark_lines(int(mx) - 1, int(my) - 1, 0))]


def kd():
    g = ground(32)
    # 1: play bow, chest down and rump up; 2: springs up with a yip.
    p1 = pose(ba=-14, bx=28.0, by=21.2, hdx=-4.6, hdy=-3.0, ha=6, eye="happy", jaw=12,
              tongue=False, ear=40, tail=10, curl=-24, fn=(14.5, g), ff=(17.5, g),
              bn=(33.0, g), bf=(36.5, g))
    p1["knee"] = {"fn": -1, "ff": -1, "bn": -1, "bf": -1}
    p1["paw_angle"] = {"fn": 0, "ff": 0}
    p2 = pose(ba=24, bx=27.0, by=19.0, hdx=-4.0, hdy=-5.2, ha=10, eye="happy", jaw=24,
              ear=70, tail=-10, curl=-22, bn=(29.5, g), bf=(33.0, g))
    p2["knee"] = {"fn": -1, "ff": -1, "bn": -1, "bf": -1}
    hang(p2, "fn", -3.0, 4.5)
    hang(p2, "ff", -1.0, 5.0)
    return [frame("KD", p1, [heart(36, 2)]),
            frame("KD", p2, [spark(3, 3), spark(38, 1), heart(40, 6)])]


def swoosh(cx, cy, radius, a_from, a_to):
    """A speed arc along the circle the rump swings on, behind it."""
    def draw(cv):
        pix = set()
        steps = int(abs(a_to - a_from) * radius / 40) + 2
        for k in range(steps + 1):
            a = math.radians(a_from + (a_to - a_from) * k / steps)
            x, y = int(round(cx + radius * math.cos(a))), int(round(cy + radius * math.sin(a)))
            if cv.inside(x, y) and cv.pix[y][x] == EMPTY:
                cv.put(x, y, C["speed"], 9)
                pix.add((x, y))
        outline(cv, C["outline"], only=pix, tag=9)
    return draw


def sk():
    out = []
    swings = [70, 50, 30, 12]
    for i, ba in enumerate(swings):
        st = 1.0 + 0.06 * i
        p = pose(ba=ba, bsx=st, bsy=1.0 - 0.03 * i, hdx=-1.4, hdy=-4.0, ha=-8 + i * 5,
                 eye="wide", jaw=8 + 6 * i, tail=150 - 20 * i, curl=12, ear=30 + 14 * i,
                 scruff=True, brow="sad")
        px, py = 20.0 + i * 1.0, 1.0
        held(p, px, py)
        p["knee"] = {"fn": 1, "ff": 1, "bn": -1, "bf": -1}
        p["paw_angle"] = {"fn": -30, "ff": -30, "bn": -50, "bf": -50}
        lag = i * 1.0                  # legs lag behind the swing
        hang(p, "fn", -2.0 - lag, 6.5)
        hang(p, "ff", 0.5 - lag, 6.5)
        hang(p, "bn", -1.5 - lag * 1.6, 6.5 - lag * 0.3)
        hang(p, "bf", 1.5 - lag * 1.6, 6.0 - lag * 0.3)
        fx = []
        if i >= 1:
            # Speed streaks trailing the swung body.
            rx, ry = Frame(p).body(9.0, 0.0)
            for k in range(i):
                x0 = int(rx) + 4 + 2 * k
                y0 = int(ry) - 4 + 4 * k
                fx.append(effect(["s" * (3 + 2 * i - k)], x0, y0, {"s": C["speed"]}, C["outline"]))
        out.append(frame("SK", p, fx))
    return out


ACTIONS = [("STAND", stand), ("WALK", walk), ("RUN", run), ("CRY", cry),
           ("DANCE", dance), ("SIT", sit), ("SLEEP", sleep), ("SHACK", shack),
           ("BARK", bark), ("KD", kd), ("SK", sk)]


def render_all():
    out = {}
    for base, fn in ACTIONS:
        for i, cv in enumerate(fn(), 1):
            out[base + str(i)] = cv
    return out
