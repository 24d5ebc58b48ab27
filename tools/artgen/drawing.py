# Small raster toolkit for the sprite art: an indexed canvas, filled shapes
# with banded shading, outline passes and pixel stamps.
# Start at Canvas, then fill(); shapes only answer "is this point inside, and
# which way does the surface face there".
import math

EMPTY = -1

# Light comes from the upper front (the sprites face left) and a little
# towards the viewer; the shading bands are cut from a Lambert term.
LIGHT = (-0.45, -0.75, 0.50)
_ln = math.sqrt(sum(c * c for c in LIGHT))
LIGHT = tuple(c / _ln for c in LIGHT)


def rot(x, y, deg):
    a = math.radians(deg)
    c, s = math.cos(a), math.sin(a)
    return x * c - y * s, x * s + y * c


class Canvas:
    """Indexed pixels plus a per-pixel layer tag (EMPTY where nothing is)."""

    def __init__(self, w, h, background=EMPTY):
        self.w, self.h = w, h
        self.pix = [[background] * w for _ in range(h)]
        self.tag = [[EMPTY] * w for _ in range(h)]

    def inside(self, x, y):
        return 0 <= x < self.w and 0 <= y < self.h

    def filled(self, x, y):
        return self.inside(x, y) and self.pix[y][x] != EMPTY

    def put(self, x, y, c, tag=0):
        if self.inside(x, y):
            self.pix[y][x] = c
            self.tag[y][x] = tag

    def get(self, x, y):
        return self.pix[y][x] if self.inside(x, y) else EMPTY

    def blit(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                c = other.pix[y][x]
                if c != EMPTY:
                    self.put(x + ox, y + oy, c, other.tag[y][x])

    def mirrored(self):
        m = Canvas(self.w, self.h)
        for y in range(self.h):
            m.pix[y] = self.pix[y][::-1]
            m.tag[y] = self.tag[y][::-1]
        return m


# ---------------------------------------------------------------- shapes
# sample(px, py) returns None outside, else a unit surface normal (nx, ny, nz).

class Ellipse:
    def __init__(self, cx, cy, rx, ry, angle=0.0):
        self.cx, self.cy, self.rx, self.ry, self.angle = cx, cy, rx, ry, angle

    def bbox(self):
        r = max(self.rx, self.ry) + 1
        return (int(math.floor(self.cx - r)), int(math.floor(self.cy - r)),
                int(math.ceil(self.cx + r)), int(math.ceil(self.cy + r)))

    def sample(self, px, py):
        u, v = rot(px - self.cx, py - self.cy, -self.angle)
        u /= self.rx
        v /= self.ry
        d = u * u + v * v
        if d > 1.0:
            return None
        nx, ny = rot(u, v, self.angle)
        return _normal(nx, ny)


class Capsule:
    """A segment swept by a radius that runs linearly from r0 to r1."""

    def __init__(self, x0, y0, x1, y1, r0, r1=None):
        self.p0, self.p1 = (x0, y0), (x1, y1)
        self.r0, self.r1 = r0, (r0 if r1 is None else r1)

    def bbox(self):
        r = max(self.r0, self.r1) + 1
        xs = (self.p0[0], self.p1[0])
        ys = (self.p0[1], self.p1[1])
        return (int(math.floor(min(xs) - r)), int(math.floor(min(ys) - r)),
                int(math.ceil(max(xs) + r)), int(math.ceil(max(ys) + r)))

    def sample(self, px, py):
        (x0, y0), (x1, y1) = self.p0, self.p1
        dx, dy = x1 - x0, y1 - y0
        ll = dx * dx + dy * dy
        t = 0.0 if ll == 0 else max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / ll))
        qx, qy = x0 + t * dx, y0 + t * dy
        r = self.r0 + (self.r1 - self.r0) * t
        ex, ey = px - qx, py - qy
        d = math.sqrt(ex * ex + ey * ey)
        if d > r:
            return None
        if r <= 0:
            return (0.0, 0.0, 1.0)
        return _normal(ex / r, ey / r)


class Polygon:
    def __init__(self, pts, normal=(0.0, 0.0, 1.0)):
        self.pts = pts
        self.n = normal

    def bbox(self):
        xs = [p[0] for p in self.pts]
        ys = [p[1] for p in self.pts]
        return (int(math.floor(min(xs))) - 1, int(math.floor(min(ys))) - 1,
                int(math.ceil(max(xs))) + 1, int(math.ceil(max(ys))) + 1)

    def sample(self, px, py):
        inside = False
        n = len(self.pts)
        j = n - 1
        for i in range(n):
            xi, yi = self.pts[i]
            xj, yj = self.pts[j]
            if (yi > py) != (yj > py):
                xc = xi + (py - yi) * (xj - xi) / (yj - yi)
                if px < xc:
                    inside = not inside
            j = i
        return self.n if inside else None


class Union:
    def __init__(self, *shapes):
        self.shapes = shapes

    def bbox(self):
        bs = [s.bbox() for s in self.shapes]
        return (min(b[0] for b in bs), min(b[1] for b in bs),
                max(b[2] for b in bs), max(b[3] for b in bs))

    def sample(self, px, py):
        for s in self.shapes:
            n = s.sample(px, py)
            if n is not None:
                return n
        return None


class Difference:
    def __init__(self, a, b):
        self.a, self.b = a, b

    def bbox(self):
        return self.a.bbox()

    def sample(self, px, py):
        if self.b.sample(px, py) is not None:
            return None
        return self.a.sample(px, py)


def _normal(nx, ny):
    r2 = nx * nx + ny * ny
    if r2 >= 1.0:
        r = math.sqrt(r2)
        return (nx / r, ny / r, 0.0)
    return (nx, ny, math.sqrt(1.0 - r2))


# ---------------------------------------------------------------- painting

def tone(n, ramp, bands=(0.86, 0.42, 0.02)):
    """Pick hi/base/shade/dark from a ramp of four indices by Lambert term."""
    lam = n[0] * LIGHT[0] + n[1] * LIGHT[1] + n[2] * LIGHT[2]
    if lam > bands[0]:
        return ramp[0]
    if lam > bands[1]:
        return ramp[1]
    if lam > bands[2]:
        return ramp[2]
    return ramp[3]


def mask_of(canvas, shape, scale=1.0):
    x0, y0, x1, y1 = shape.bbox()
    out = []
    for y in range(max(0, y0), min(canvas.h, y1 + 1)):
        for x in range(max(0, x0), min(canvas.w, x1 + 1)):
            n = shape.sample((x + 0.5) / scale, (y + 0.5) / scale) if scale != 1.0 \
                else shape.sample(x + 0.5, y + 0.5)
            if n is not None:
                out.append((x, y, n))
    return out


def fill(canvas, shape, ramp, line=None, tag=1, colour_fn=None, scale=1.0,
         line_over=None, bands=None):
    """Paint a shape with banded shading.

    line: index drawn on the shape's own edge where it borders pixels that
    were already painted (an inner contour that separates overlapping parts);
    line_over limits that to neighbours whose tag is in the given set.
    colour_fn(x, y, n, default) may recolour pixels (markings, patches).
    """
    pts = mask_of(canvas, shape, scale)
    inside = set((x, y) for x, y, _ in pts)
    paint = []
    for x, y, n in pts:
        c = tone(n, ramp, bands) if bands else tone(n, ramp)
        if colour_fn is not None:
            c = colour_fn(x, y, n, c)
        if line is not None:
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                qx, qy = x + dx, y + dy
                if (qx, qy) not in inside and canvas.filled(qx, qy):
                    if line_over is None or canvas.tag[qy][qx] in line_over:
                        c = line
                        break
        paint.append((x, y, c))
    for x, y, c in paint:
        canvas.put(x, y, c, tag)
    return inside


def outline(canvas, colour, only=None, diagonal=False, tag=0):
    """Ring every painted pixel (or the pixels in `only`) with `colour`."""
    src = only if only is not None else set(
        (x, y) for y in range(canvas.h) for x in range(canvas.w) if canvas.pix[y][x] != EMPTY)
    nb = ((1, 0), (-1, 0), (0, 1), (0, -1))
    if diagonal:
        nb = nb + ((1, 1), (1, -1), (-1, 1), (-1, -1))
    ring = []
    for y in range(canvas.h):
        for x in range(canvas.w):
            if canvas.pix[y][x] != EMPTY:
                continue
            for dx, dy in nb:
                if (x + dx, y + dy) in src:
                    ring.append((x, y))
                    break
    for x, y in ring:
        canvas.put(x, y, colour, tag)
    return set(ring)


def stamp(canvas, x, y, rows, cmap, tag=2):
    """Draw a small pixel pattern; characters not in cmap are skipped."""
    for j, row in enumerate(rows):
        for i, ch in enumerate(row):
            if ch in cmap:
                canvas.put(x + i, y + j, cmap[ch], tag)


def line(canvas, x0, y0, x1, y1, c, tag=2):
    """Bresenham line."""
    x0, y0, x1, y1 = int(round(x0)), int(round(y0)), int(round(x1)), int(round(y1))
    dx, dy = abs(x1 - x0), -abs(y1 - y0)
    sx = 1 if x0 < x1 else -1
    sy = 1 if y0 < y1 else -1
    err = dx + dy
    pts = []
    while True:
        canvas.put(x0, y0, c, tag)
        pts.append((x0, y0))
        if x0 == x1 and y0 == y1:
            break
        e2 = 2 * err
        if e2 >= dy:
            err += dy
            x0 += sx
        if e2 <= dx:
            err += dx
            y0 += sy
    return pts
