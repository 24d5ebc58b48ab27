# The ZBMARKB logo: the "Kibbo" wordmark beside the dog's head, 160x50, in a
# colour table of its own (the dog's colours plus the logo's own).
# Start at render(): background, head (drawn by the rig, scaled 2x), letters.
from drawing import EMPTY, Canvas, Capsule, Difference, Ellipse, fill, outline
import sprite_palette as pal
from sprite_palette import C
from sprite_rig import Frame, draw_head, pose

W, H = 160, 50
BG = 237              # the logo's top-left pixel
BG2, BORDER, SHADOW = 238, 239, 240
LETTER = (241, 242, 243, 244)
LETTER_OL = 245
HEAD_SCALE = 2

LOGO_COLOURS = {
    BG: (255, 247, 228),
    BG2: (252, 236, 206),
    BORDER: (214, 138, 72),
    SHADOW: (226, 200, 160),
    241: (255, 196, 112),
    242: (240, 140, 52),
    243: (204, 100, 30),
    244: (160, 70, 20),
    LETTER_OL: (74, 38, 22),
}


def table():
    t = pal.table(0)
    for i, rgb in LOGO_COLOURS.items():
        t[i] = rgb
    return t


def head_canvas():
    """Kibbo's head as in the frames, happy, with its own outline."""
    cv = Canvas(24, 20)
    p = pose(eye="open", jaw=14, tongue=False, ear=14, ha=6, ear_far=True)
    f = Frame(p)
    hx, hy = f.head_centre()
    p["bx"] += 13.5 - hx
    p["by"] += 9.4 - hy
    draw_head(cv, Frame(p))
    outline(cv, C["outline"])
    xs = [x for y in range(cv.h) for x in range(cv.w) if cv.pix[y][x] != EMPTY]
    ys = [y for y in range(cv.h) for x in range(cv.w) if cv.pix[y][x] != EMPTY]
    return cv, min(xs), min(ys), max(xs), max(ys)


def letters(x0, base):
    """Rounded letter shapes of the wordmark; returns the shapes and the end x."""
    r = 3.2
    top, xh = base - 27, base - 16
    shapes = []
    x = x0
    # K
    shapes.append(Capsule(x, top, x, base, r))
    shapes.append(Capsule(x + 1.5, base - 11, x + 13, top + 1, r, r - 0.4))
    shapes.append(Capsule(x + 4.5, base - 13, x + 13.5, base, r, r - 0.2))
    x += 22
    # i
    shapes.append(Capsule(x, xh + 2, x, base, r))
    shapes.append(Ellipse(x, top + 2.6, 3.6, 3.6))
    x += 10
    # b b
    for _ in range(2):
        shapes.append(Capsule(x, top, x, base, r))
        ring = Difference(Ellipse(x + 8.0, base - 7.6, 8.6, 8.6), Ellipse(x + 8.0, base - 7.6, 3.4, 3.4))
        shapes.append(ring)
        x += 23
    # o
    shapes.append(Difference(Ellipse(x + 7.5, base - 7.6, 8.6, 8.6), Ellipse(x + 7.5, base - 7.6, 3.4, 3.4)))
    return shapes, x + 16


def render():
    cv = Canvas(W, H, BG)
    # Soft backdrop: a rounded band and a thin frame.
    for y in range(H):
        for x in range(W):
            if 3 <= y <= H - 4 and 3 <= x <= W - 4:
                cv.pix[y][x] = BG2 if y >= H - 12 else BG
    for x in range(2, W - 2):
        cv.pix[1][x] = BORDER
        cv.pix[H - 2][x] = BORDER
    for y in range(2, H - 2):
        cv.pix[y][1] = BORDER
        cv.pix[y][W - 2] = BORDER
    cv.pix[0][0] = BG

    # The head, scaled up pixel for pixel so it matches the sprites.
    head, hx0, hy0, hx1, hy1 = head_canvas()
    hw, hh = (hx1 - hx0 + 1) * HEAD_SCALE, (hy1 - hy0 + 1) * HEAD_SCALE
    ox, oy = 7, (H - hh) // 2
    for y in range(hy0, hy1 + 1):
        for x in range(hx0, hx1 + 1):
            c = head.pix[y][x]
            if c == EMPTY:
                continue
            for sy in range(HEAD_SCALE):
                for sx in range(HEAD_SCALE):
                    cv.pix[oy + (y - hy0) * HEAD_SCALE + sy][ox + (x - hx0) * HEAD_SCALE + sx] = c

    # Wordmark: drop shadow, then shaded letters with a two-pixel outline.
    shapes, _ = letters(ox + hw + 10, 41)
    word = Canvas(W, H)
    for s in shapes:
        fill(word, s, LETTER, tag=1, bands=(0.80, 0.30, -0.20))
    for _ in range(2):
        outline(word, LETTER_OL)
    for y in range(H):
        for x in range(W):
            if word.pix[y][x] != EMPTY and y + 2 < H - 2 and x + 2 < W - 2:
                if word.pix[y][x] == LETTER_OL:
                    cv.pix[y + 2][x + 2] = SHADOW
    for y in range(H):
        for x in range(W):
            if word.pix[y][x] != EMPTY:
                cv.pix[y][x] = word.pix[y][x]
    cv.pix[0][0] = BG
    return [list(r) for r in cv.pix], table()
