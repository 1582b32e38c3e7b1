#!/usr/bin/env python3
"""Independent figures of the computed concentration map, for concentration_map_test.cpp.

Each source's Cm, Xm, f, vm and v'm come out of the single-source formulas of
tests/support/formulas.py with every named value rounded once to double, as the program
keeps them (its intermediates are extended: the arithmetic KEPT). From there on everything is worked at 50 digits with mpmath: the dangerous
speed, r and p, the axis and crosswind factors, the geometry of every wind direction
(0°, 1°, ..., 359° and each source's direction straight to the node) and the speed scan.
The program works those in double, so the two agree to about 13 significant digits.
Prints the C++ table of nodes and values.
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
# expected_sources.py takes D, plume, r_of, p_of, s1 and s2 from here.
from formulas import KEPT, dangerous_speed, map_value, p_of, r_of, s1, s2, single_source  # noqa: E402,F401
from formulas import kept as D  # noqa: E402

from mpmath import mp, mpf, nstr  # noqa: E402

mp.dps = 50


def plume(X, Y, H, Dm, w0, Tg, M, Tv, A, F, eta):
    """One source's Cm and Xm kept as doubles, and its dangerous speed worked from them."""
    v = single_source(KEPT, *(mpf(str(v)) for v in (H, Dm, w0, Tg, M, Tv, A, F, eta)))
    return dict(X=mpf(X), Y=mpf(Y), Cm=v["Cm"], Xm=v["Xm"], um=dangerous_speed(v["f"], v["vm"], v["vm1"]))


SOURCES = [  # X, Y, H, D, w0, Tg, M
    (100, 100, 10, "0.5", 4, 100, "0.4"),
    (180, 160, 25, "1.2", 7, 140, "1.1"),
]

# name, F, wind direction, wind speed, nodes
CASES = [
    ("AllWinds", 1, None, None, [(100, 40), (250, 100), (140, 130), (0, 300), (400, 400)]),
    ("FixedWind", 1, 250, 6, [(300, 170), (250, 150), (400, 250), (200, 100), (160, 140)]),
    ("FixedDirection", 1, 30, None, [(50, 10), (120, 40), (0, 0), (90, 60)]),
    ("HeavyDust", 2, 180, 2, [(100, 1100), (150, 1200), (180, 1150)]),
]

if __name__ == "__main__":
    for name, F, direction, speed, nodes in CASES:
        plumes = [plume(*s[:6], s[6], 20, 200, F, 1) for s in SOURCES]
        print(f"// {name}")
        for node in nodes:
            v = map_value(plumes, mpf(F), node, direction, speed)
            print(f"{{{node[0]}, {node[1]}, {nstr(v, 20, min_fixed=-50, max_fixed=50)}}},")
