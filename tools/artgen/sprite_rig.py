# Kibbo's body rig: one parametric puppy (body, big head, floppy ears, four
# two-segment legs, tail, collar) rasterised with banded shading and outlines.
# Start at draw_dog(canvas, pose); pose() lists every joint with its default.
import math

from drawing import (Capsule, Ellipse, Polygon, fill, outline, rot, stamp)
from sprite_palette import C, RAMP

# Layer tags: which part a pixel belongs to (used for inner contours).
T_FAR, T_TAIL, T_BODY, T_COLLAR, T_LEG, T_HEAD, T_EAR, T_FACE, T_DECOR = range(1, 10)

# Fixed proportions, in pixels.
HEAD_RX, HEAD_RY = 7.0, 6.3
BODY_RX, BODY_RY = 9.0, 5.6
UPPER, LOWER = 3.9, 3.7
LEG_R0, LEG_R1 = 1.75, 1.5
NECK = (-6.8, -3.2)          # body-local point where the head sits
TAIL_BASE = (8.6, -2.6)      # body-local
HIPS = {                     # body-local hip/shoulder of each leg
    "fn": (-5.2, 2.2), "ff": (-2.6, 2.0),
    "bn": (5.0, 1.6), "bf": (7.4, 1.6),
}


def pose(**kw):
    """A standing pose; keyword arguments override single joints."""
    p = {
        "bx": 27.0, "by": 19.0,      # body centre
        "ba": 0.0,                   # body tilt, degrees, + lifts the front
        "bsx": 1.0, "bsy": 1.0,      # body stretch
        "hdx": -5.0, "hdy": -5.6,    # head centre relative to the neck point
        "ha": 0.0,                   # head tilt, + lifts the nose
        "ear": 8.0,                  # near ear swing from hanging, + back
        "ear_far": True,             # draw the far ear's top behind the head
        "eye": "open",               # open, closed, happy, squeeze, wide, blink
        "jaw": 0.0,                  # mouth opening, degrees
        "tongue": False,
        "blush": True,
        "brow": None,                # None, "sad"
        "tail": 30.0,                # tail angle from straight up, + back
        "curl": -18.0,               # added per tail segment
        "tail_len": 1.0,
        "collar": True,
        # paw targets (absolute x, y of the paw centre) or None for a
        # leg tucked under the body; knees: +1 bends forward, -1 back
        "fn": (20.6, 29.4), "ff": (25.0, 29.4),
        "bn": (32.6, 29.4), "bf": (36.6, 29.4),
        "knee": {"fn": 1, "ff": 1, "bn": -1, "bf": -1},
        "paw_angle": {},
        "legs_front_of_body": True,
        "scruff": False,
        "arm_front": False,          # near front leg drawn over the head             # skin pinched up at the back of the neck
        "ox": 0.0, "oy": 0.0,        # shift of the whole figure
    }
    for k, v in kw.items():
        if k not in p:
            raise KeyError("unknown pose key " + k)
        p[k] = v
    return p


class Frame:
    """Transforms body-local and head-local points to canvas pixels."""

    def __init__(self, p):
        self.p = p
        self.bx, self.by = p["bx"] + p["ox"], p["by"] + p["oy"]

    def body(self, u, v):
        p = self.p
        x, y = rot(u * p["bsx"], v * p["bsy"], p["ba"])
        return self.bx + x, self.by + y

    def head_centre(self):
        nx, ny = self.body(*NECK)
        return nx + self.p["hdx"], ny + self.p["hdy"]

    def head(self, u, v):
        hx, hy = self.head_centre()
        x, y = rot(u, v, self.p["ha"])
        return hx + x, hy + y


def ik(hip, paw, l1, l2, bend):
    hx, hy = hip
    tx, ty = paw
    dx, dy = tx - hx, ty - hy
    d = math.hypot(dx, dy)
    if d < 1e-6:
        return hip
    reach = l1 + l2 - 0.01
    if d > reach:
        tx, ty = hx + dx / d * reach, hy + dy / d * reach
        dx, dy, d = tx - hx, ty - hy, reach
    a = (l1 * l1 - l2 * l2 + d * d) / (2 * d)
    h = math.sqrt(max(0.0, l1 * l1 - a * a))
    px, py = hx + a * dx / d, hy + a * dy / d
    # (-dy, dx) points to the figure's front for a downward leg.
    return px + bend * h * (-dy / d), py + bend * h * (dx / d)


def draw_leg(cv, f, name, ramp, tag, line=None, line_over=None, thigh=False):
    p = f.p
    target = p[name]
    hip = f.body(*HIPS[name])
    if target is None:
        return
    tx, ty = target[0] + p["ox"], target[1] + p["oy"]
    knee = ik(hip, (tx, ty), UPPER, LOWER, p["knee"][name])
    # Keep the paw on the far side of the knee even when the leg is folded.
    shapes = []
    if thigh:
        ang = math.degrees(math.atan2(knee[0] - hip[0], knee[1] - hip[1]))
        shapes.append(Ellipse((hip[0] + knee[0]) / 2 + 0.3, (hip[1] + knee[1]) / 2 - 0.6,
                              3.3, 3.9, -ang))
    shapes.append(Capsule(hip[0], hip[1], knee[0], knee[1], LEG_R0, LEG_R0 - 0.1))
    shapes.append(Capsule(knee[0], knee[1], tx, ty, LEG_R0 - 0.1, LEG_R1))
    pa = p["paw_angle"].get(name, 0.0)
    px, py = rot(-0.8, 0.0, pa)
    shapes.append(Ellipse(tx + px, ty + py, 2.4, 1.45, pa))
    for s in shapes:
        fill(cv, s, ramp, line=line, tag=tag, line_over=line_over)


def draw_tail(cv, f, ramp, tag):
    p = f.p
    x, y = f.body(*TAIL_BASE)
    ang = p["tail"] + p["ba"]
    radii = [1.7, 1.45, 1.15, 0.9]
    seg = 2.7 * p["tail_len"]
    pts = [(x, y)]
    for i in range(3):
        dx, dy = rot(0.0, -seg, ang)
        x, y = x + dx, y + dy
        pts.append((x, y))
        ang += p["curl"]
    for i in range(3):
        (x0, y0), (x1, y1) = pts[i], pts[i + 1]
        r = ramp if i < 2 else RAMP["fur"]
        fill(cv, Capsule(x0, y0, x1, y1, radii[i], radii[i + 1]), r, tag=tag)


def draw_body(cv, f, line_over=(T_FAR, T_TAIL)):
    p = f.p

    def saddle(x, y, n, c):
        u, v = rot(x + 0.5 - f.bx, y + 0.5 - f.by, -p["ba"])
        u /= BODY_RX * p["bsx"]
        v /= BODY_RY * p["bsy"]
        if v < -0.05 - 0.35 * u and u > -0.55:
            return {C["fur_hi"]: C["ear_hi"], C["fur"]: C["ear"],
                    C["fur_sh"]: C["ear_sh"], C["fur_dk"]: C["ear_dk"]}.get(c, c)
        return c

    fill(cv, Ellipse(f.bx, f.by, BODY_RX * p["bsx"], BODY_RY * p["bsy"], p["ba"]),
         RAMP["fur"], line=C["outline"], line_over=line_over, tag=T_BODY, colour_fn=saddle)


def draw_collar(cv, f):
    p = f.p
    nx, ny = f.body(*NECK)
    hx, hy = f.head_centre()
    cx, cy = nx + 0.3 * (hx - nx), ny + 0.3 * (hy - ny)
    dx, dy = hx - nx, hy - ny
    d = math.hypot(dx, dy) or 1.0
    ux, uy = -dy / d, dx / d
    fill(cv, Capsule(cx - ux * 3.2, cy - uy * 3.2, cx + ux * 3.2, cy + uy * 3.2, 1.25),
         RAMP["collar"], line=C["outline"], line_over=(T_BODY,), tag=T_COLLAR)
    return cx, cy


def draw_head(cv, f):
    p = f.p
    hx, hy = f.head_centre()
    ha = p["ha"]
    jaw = p["jaw"]
    # Far ear: a dark tip peeking over the back of the skull.
    if p["ear_far"]:
        ex, ey = f.head(3.2, -4.6)
        fill(cv, Ellipse(ex, ey, 2.3, 2.8, ha - 25), RAMP["ear"][1:] + (C["ear_dk"],),
             tag=T_EAR)
    # Skull.
    fill(cv, Ellipse(hx, hy, HEAD_RX, HEAD_RY, ha), RAMP["fur"], line=C["outline"],
         line_over=(T_BODY, T_LEG, T_COLLAR, T_TAIL, T_EAR), tag=T_HEAD)
    # Open mouth: cavity, tongue and lower jaw under the upper lip.
    if jaw > 0:
        pvx, pvy = -2.6, 3.0
        jx, jy = rot(-5.6, 0.6, -jaw)
        jfx, jfy = f.head(pvx + jx, pvy + jy)
        cav = Polygon([f.head(pvx + 0.6, pvy - 0.6), f.head(-9.6, 2.2),
                       (jfx, jfy), f.head(pvx + 0.4, pvy + 1.2)])
        fill(cv, cav, (C["mouth"],) * 4, tag=T_FACE)
        lx, ly = rot(-3.0, 1.6, -jaw)
        fill(cv, Ellipse(*f.head(pvx + lx, pvy + ly), 3.2, 1.6, ha - jaw),
             RAMP["muz"], line=C["outline"], line_over=(T_FACE,), tag=T_HEAD)
        tx, ty = rot(-3.6, 0.0, -jaw)
        fill(cv, Ellipse(*f.head(pvx + tx, pvy + ty), 2.3, 1.0, ha - jaw * 0.7),
             RAMP["tongue"], tag=T_FACE)
        fill(cv, Ellipse(*f.head(-5.3, 1.7), 4.1, 2.4, ha), RAMP["muz"], tag=T_HEAD)
    else:
        fill(cv, Ellipse(*f.head(-5.2, 2.4), 4.1, 2.9, ha), RAMP["muz"], tag=T_HEAD)
        if p["tongue"]:
            tx, ty = f.head(-5.6, 5.3)
            fill(cv, Ellipse(tx, ty, 1.3, 1.6, ha), RAMP["tongue"], tag=T_FACE)
    # Near ear, hanging from the top of the skull.
    ea = ha - p["ear"]
    px, py = f.head(2.3, -4.3)
    cx, cy = rot(0.0, 5.0, ea)
    fill(cv, Ellipse(px + cx, py + cy, 2.8, 5.4, ea), RAMP["ear"], line=C["outline"],
         line_over=(T_HEAD, T_BODY, T_COLLAR, T_LEG), tag=T_EAR)
    draw_face(cv, f)


def _at(f, u, v):
    x, y = f.head(u, v)
    return int(math.floor(x)), int(math.floor(y))


def draw_face(cv, f):
    p = f.p
    jaw = p["jaw"]
    o = C["outline"]
    e = C["eye"]
    s = C["shine"]
    # Eye.
    ex, ey = _at(f, -4.1, -1.0)
    kind = p["eye"]
    cm = {"e": e, "s": s, "b": C["eye_blue"], "o": o}
    if kind == "open":
        stamp(cv, ex, ey - 1, ["ee", "se", "ee"], cm, T_FACE)
    elif kind == "wide":
        stamp(cv, ex - 1, ey - 1, [" ee", "sse", "eeb"], cm, T_FACE)
    elif kind == "blink":
        stamp(cv, ex - 1, ey + 1, ["eee"], cm, T_FACE)
    elif kind == "closed":     # sleeping: a soft downward curve
        stamp(cv, ex - 1, ey, ["e  e", " ee "], cm, T_FACE)
    elif kind == "happy":      # ^ shape
        stamp(cv, ex - 1, ey, [" ee ", "e  e"], cm, T_FACE)
    elif kind == "cry":        # shut tight, a tear welling under the lid
        stamp(cv, ex - 1, ey, ["e  e", " ee ", " tt", "  t"],
              {"e": e, "t": C["tear"]}, T_FACE)
    elif kind == "squeeze":    # screwed shut
        stamp(cv, ex - 1, ey - 1, ["e  ", " ee", "e  "], cm, T_FACE)
    if p["brow"] == "sad":
        bx, by = _at(f, -2.6, -3.9)
        stamp(cv, bx - 1, by, ["  o", "oo "], cm, T_FACE)
    # Nose on the tip of the muzzle.
    nx, ny = _at(f, -10.0, -0.2 if jaw <= 0 else -0.5)
    stamp(cv, nx, ny, ["hn", "nn"], {"n": C["nose"], "h": C["nose_hi"]}, T_FACE)
    cv.put(nx + 2, ny, C["nose"], T_FACE)
    # Closed mouth: a small smile line.
    if jaw <= 0:
        mx, my = _at(f, -7.6, 3.9)
        stamp(cv, mx, my, ["o   ", " ooo"], {"o": o}, T_FACE)
        if p["tongue"]:
            pass
    if p["blush"] and p["eye"] not in ("squeeze", "cry"):
        bx, by = _at(f, -1.6, 2.0)
        cv.put(bx, by, C["blush"], T_FACE)
        cv.put(bx + 1, by, C["blush"], T_FACE)


def scruff_tip(f):
    """Where the hand pinches the scruff: above the back of the neck."""
    x, y = f.head(5.6, -2.6)
    return x, y - 5.5


def draw_dog(cv, p, extra_front=None):
    """Rasterise the dog in pose p onto canvas cv and ring it with outline."""
    f = Frame(p)
    draw_leg(cv, f, "bf", RAMP["far"], T_FAR, line=C["far_dk"])
    draw_leg(cv, f, "ff", RAMP["far"], T_FAR, line=C["far_dk"])
    draw_tail(cv, f, RAMP["ear"], T_TAIL)
    draw_body(cv, f)
    if p["collar"]:
        draw_collar(cv, f)
    draw_leg(cv, f, "bn", RAMP["fur"], T_LEG, line=C["outline"], line_over=(T_FAR,),
             thigh=True)
    if not p["arm_front"]:
        draw_leg(cv, f, "fn", RAMP["fur"], T_LEG, line=C["outline"], line_over=(T_FAR,))
    if p["scruff"]:
        x, y = scruff_tip(f)
        fill(cv, Polygon([(x - 2.6, y + 7.5), (x - 0.7, y), (x + 0.7, y), (x + 3.2, y + 7.5)],
                         normal=(0.0, 0.0, 1.0)),
             RAMP["fur"], line=C["outline"], line_over=(T_BODY, T_COLLAR), tag=T_BODY)
        cv.put(int(x), int(y) + 2, C["fur_sh"], T_BODY)
        cv.put(int(x), int(y) + 3, C["fur_sh"], T_BODY)
    draw_head(cv, f)
    if p["arm_front"]:
        draw_leg(cv, f, "fn", RAMP["fur"], T_LEG, line=C["outline"],
                 line_over=(T_FAR, T_HEAD, T_BODY, T_EAR, T_FACE))
    if extra_front:
        extra_front(cv, f)
    outline(cv, C["outline"])
    return f
