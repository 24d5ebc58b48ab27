# Kibbo's icon for Linux desktops: the puppy's head of IDI_ICON1 (its
# 256-colour image) as PNG files for the hicolor icon theme, at 16, 32, 48,
# 64, 128 and 256 px, under dist/icons/. Start at generate().
#
# Every size is the 32 px head scaled by nearest neighbour, so the pixels stay
# crisp: whole multiples above 32, 1.5x at 48 (a pixel becomes 2 or 1 rows
# and columns in turn), and every other pixel at 16, from the first of each
# pair of rows and columns (that one keeps the eyes' shine and the outline).

import icons
import pngwrite

SIZES = (16, 32, 48, 64, 128, 256)


def head_rgba():
    """The 32 x 32 head as rows of (r, g, b, a): a is 0 where it is transparent."""
    pic = icons.head()
    return [[(0, 0, 0, 0) if p is None else icons.TABLE256[icons.index256(*p)] + (255,)
             for p in row] for row in pic]


def scaled(rows, size):
    """Nearest neighbour: output pixel i of `size` takes source pixel i * 32 // size."""
    pick = [i * icons.SIZE // size for i in range(size)]
    return [[rows[sy][sx] for sx in pick] for sy in pick]


def files():
    rows = head_rgba()
    return {f"dist/icons/kibbo-{n}.png": pngwrite.png_rgba_bytes(n, n, scaled(rows, n))
            for n in SIZES}


def generate(root):
    icons.write_files(root, files())
