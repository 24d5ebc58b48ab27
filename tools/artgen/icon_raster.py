# Tiny shape rasteriser for the icon: parts made of ellipses, sampled on a
# pixel grid, with outline and shading helpers.
# Start at rasterize(); icons.py describes the pictures with it.
import math


class Ellipse:
    def __init__(self, cx, cy, rx, ry, angle=0.0):
        self.cx, self.cy, self.rx, self.ry = cx, cy, rx, ry
        a = math.radians(angle)
        self.c, self.s = math.cos(a), math.sin(a)

    def local(self, x, y):
        dx, dy = x - self.cx, y - self.cy
        return (dx * self.c + dy * self.s) / self.rx, (-dx * self.s + dy * self.c) / self.ry

    def inside(self, x, y):
        u, v = self.local(x, y)
        return u * u + v * v <= 1.0

    def normal(self, x, y):
        """Surface normal of the ellipsoid under (x, y), as (nx, ny, nz)."""
        u, v = self.local(x, y)
        d = min(u * u + v * v, 1.0)
        nx = u * self.c - v * self.s
        ny = u * self.s + v * self.c
        return nx, ny, math.sqrt(1.0 - d)


def rasterize(w, h, parts, samples=4):
    """parts: list of (name, shape), later parts on top. Each pixel takes the
    part that covers most of its sub-samples, or None when more than half of
    them are empty. Returns a h x w grid of part names."""
    grid = [[None] * w for _ in range(h)]
    step = 1.0 / samples
    for y in range(h):
        for x in range(w):
            votes = {}
            for sy in range(samples):
                for sx in range(samples):
                    px = x + (sx + 0.5) * step
                    py = y + (sy + 0.5) * step
                    hit = None
                    for name, shape in parts:
                        if shape.inside(px, py):
                            hit = name
                    votes[hit] = votes.get(hit, 0) + 1
            empty = votes.pop(None, 0)
            if votes and empty * 2 <= samples * samples:
                # Ties go to the part drawn last, which lies on top.
                order = {name: i for i, (name, _) in enumerate(parts)}
                grid[y][x] = max(votes, key=lambda n: (votes[n], order[n]))
    return grid


def neighbours4(grid, x, y):
    h, w = len(grid), len(grid[0])
    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        nx, ny = x + dx, y + dy
        yield grid[ny][nx] if 0 <= nx < w and 0 <= ny < h else None


def outline(grid, separated=()):
    """Marks the pixels that get the dark line: the silhouette's edge, and the
    edge of a part against a part it is `separated` from (pairs (part,
    neighbour): the line goes on the first part's pixels)."""
    h, w = len(grid), len(grid[0])
    pairs = set(separated)
    lines = [[False] * w for _ in range(h)]
    for y in range(h):
        for x in range(w):
            p = grid[y][x]
            if p is None:
                continue
            for q in neighbours4(grid, x, y):
                if q is None or (p, q) in pairs:
                    lines[y][x] = True
    return lines


LIGHT = (-0.5, -0.65, 0.58)


def lambert(n):
    ln = math.sqrt(sum(c * c for c in LIGHT))
    return max(0.0, sum(a * b / ln for a, b in zip(n, LIGHT)))
