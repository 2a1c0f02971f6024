#!/usr/bin/env python3
# Writes the seed inputs of fuzz_meshcut into fuzz/corpus/meshcut/: a few
# stones the fuzzer would take long to find by itself (a closed cube with
# and without shared corners, a plane through corners, several cuts in a
# row, a turned and scaled stone, an empty result cut again, broken index
# lists, corners at infinity and NaN). Each seed spells out the values meshcut_fuzz.cpp reads, in its
# order, as FuzzedDataProvider takes them: whole numbers from the end of the
# input backwards, most significant byte first.
#   fuzz/make_meshcut_seeds.py
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "meshcut")


class Seed:
    def __init__(self):
        self.taken = []  # bytes in the order the provider takes them

    def ranged(self, lo, hi, value):
        assert lo <= value <= hi
        span, result, width = hi - lo, value - lo, 0
        while width < 8 and span >> (8 * width) > 0:
            width += 1
        self.taken += list(result.to_bytes(width, "big")) if width else []

    def flag(self, value):
        self.ranged(0, 255, 1 if value else 0)

    def any_int(self, value):
        self.ranged(-(2 ** 31), 2 ** 31 - 1, value)

    # A coordinate: a quarter-step lattice value, or inf, -inf, NaN or 0.
    def coordinate(self, c):
        if c == "nan":
            self.ranged(0, 7, 5)
        elif c in ("inf", "-inf"):
            self.ranged(0, 7, 4)
            self.flag(c == "inf")
        else:
            quarters = round(c * 4)
            assert -4 <= quarters <= 4 and quarters / 4 == c
            self.ranged(0, 7, 0)
            self.ranged(-4, 4, quarters)

    def point(self, p):
        for c in p:
            self.coordinate(c)

    def data(self):
        return bytes(reversed(self.taken))


def mesh(seed, vertices, triangles, broken=False, odd=False):
    """vertices: (position, normal, uv) or ("again", earlier index);
    triangles: (submesh, a, b, c)."""
    seed.ranged(0, 48, len(vertices))
    for v, vertex in enumerate(vertices):
        if v > 0:
            again = vertex[0] == "again"
            seed.ranged(0, 3, 0 if again else 1)
            if again:
                seed.ranged(0, v - 1, vertex[1])
        if vertex[0] != "again":
            seed.point(vertex[0])
        normal, uv = (vertex[1], vertex[2]) if vertex[0] != "again" else ((0, 1, 0), (0, 0))
        seed.point(normal)
        seed.point(uv)
    seed.ranged(0, 15, 0 if broken else 1)
    seed.ranged(0, 64, len(triangles))
    for submesh, *corners in triangles:
        seed.ranged(0, 3, 0 if submesh == 1 else 1)
        for c in corners:
            if broken:
                seed.any_int(c)
            else:
                seed.ranged(0, len(vertices) - 1, c)
    if broken:
        seed.flag(odd)


def cuts(seed, planes, turn=None):
    seed.flag(turn is not None)
    if turn is not None:
        seed.point(turn[0])
        seed.point(turn[1])
    seed.ranged(1, 3, len(planes))
    for anchor, normal in planes:
        seed.point(anchor)
        seed.point(normal)


CUBE = [(x, y, z) for x in (-0.5, 0.5) for y in (-0.5, 0.5) for z in (-0.5, 0.5)]
# Two triangles per face, wound outwards; the last face (+y) in submesh 1.
CUBE_FACES = [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)]


def shared_cube():
    triangles = []
    for f, (a, b, c, d) in enumerate(CUBE_FACES):
        submesh = 1 if f == 3 else 0
        triangles += [(submesh, a, b, c), (submesh, a, c, d)]
    return [(p, p, (p[0] + 0.5, p[2] + 0.5)) for p in CUBE], triangles


def unshared_cube():
    vertices, triangles = [], []
    for _, a, b, c in shared_cube()[1]:
        first = len(vertices)
        vertices += [(CUBE[k], CUBE[k], (CUBE[k][0] + 0.5, CUBE[k][1] + 0.5)) for k in (a, b, c)]
        triangles.append((0, first, first + 1, first + 2))
    return vertices[:48], triangles[:16]


def write(name, seed):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(seed.data())


def main():
    os.makedirs(OUT, exist_ok=True)
    up = ((0, 0, 0), (0, 1, 0))

    s = Seed()
    mesh(s, *shared_cube())
    cuts(s, [up])
    write("shared_cube_centre", s)

    s = Seed()
    mesh(s, *unshared_cube())
    cuts(s, [((0, 0.25, 0), (0, 1, 0)), ((0.25, 0, 0), (1, 0, 0)), ((0, 0, 0), (1, 1, 1))])
    write("unshared_cube_three_cuts", s)

    s = Seed()  # the plane through the top corners, the stone turned a little
    mesh(s, *shared_cube())
    cuts(s, [((0, 0.5, 0), (0, -1, 0)), ((0, 0, 0), (0, -1, 0.25))], turn=((1, 1, 1), (0.25, 1, 0)))
    write("cube_on_plane_turned", s)

    s = Seed()  # a squashed stone cut away whole, then its empty mesh cut again
    mesh(s, *shared_cube())
    cuts(s, [((0, 0.5, 0), (0, 1, 0)), ((0, 0, 0), (0, -1, 0.25))], turn=((1, 0.5, 0.75), (0.25, 1, 0)))
    write("cut_away_then_again", s)

    s = Seed()  # the same corner twice, and a triangle without area
    p = [((0, 0, 0), (0, 0, 1), (0, 0)), ((1, 0, 0), (0, 0, 1), (1, 0)), ("again", 0),
         ((0, 1, 0), (0, 0, 1), (0, 1)), ((0.5, 0.5, 0), (0, 0, 1), (0.5, 0.5))]
    mesh(s, p, [(0, 0, 1, 3), (1, 2, 1, 4), (0, 0, 2, 0)])
    cuts(s, [((0.5, 0, 0), (1, 0.25, 0)), ((0, 0.5, 0), (0, 1, 0))])
    write("repeated_corner", s)

    s = Seed()  # corners at infinity and NaN
    p = [((0, 0, 0), (0, 1, 0), (0, 0)), (("inf", 0, 0), (0, 1, 0), (1, 0)), ((0, "-inf", 1), (0, 1, 0), (0, 1)),
         (("nan", 0.5, 0), ("nan", 1, 0), (0.5, "nan"))]
    mesh(s, p, [(0, 0, 1, 2), (1, 0, 2, 3), (0, 3, 1, 0)])
    cuts(s, [((0, 0, 0), (1, 0, 0)), ((0, 0, 0), (0, 0, 1))])
    write("infinite_and_nan", s)

    s = Seed()  # an index out of range
    mesh(s, *shared_cube()[:1], [(0, 0, 1, 2), (1, 3, 8, 4)], broken=True)
    cuts(s, [up])
    write("index_out_of_range", s)

    s = Seed()  # a list not in threes, a negative index
    mesh(s, *shared_cube()[:1], [(0, 0, 1, 2), (0, 5, -1, 6)], broken=True, odd=True)
    cuts(s, [up])
    write("broken_lists", s)


if __name__ == "__main__":
    main()
