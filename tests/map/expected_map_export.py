#!/usr/bin/env python3
"""Independent figures of the map window's CSV export, for concentration_map_window_test.cpp.

Three sources of a heavy dust (F = 2,5) under non-default weather; four winds: one
direction at a fixed 6 m/s, every direction at 6 m/s, every direction over the
dangerous speeds, and one direction over the dangerous speeds. Every formula (those of
tests/support/formulas.py, in its arithmetic EXACT) is worked at 50 significant digits
straight from the method's text, with no rounding to double anywhere (the program keeps its single-source figures as doubles and works
the map in double, so the two agree to about 13 significant digits). Prints the C++
table of nodes and concentrations in mg/m³.

    python3 tests/map/expected_map_export.py
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
from formulas import EXACT, contribution, dangerous_speed, map_value, single_source, wind_from  # noqa: E402

from mpmath import mp, mpf, nstr  # noqa: E402

mp.dps = 50

N = mpf  # every decimal constant is given as text, so it is exact


def plume(X, Y, H, D, w0, Tg, M, Tv, A, F, eta):
    """Cm, Xm and the dangerous speed um of one source at (X, Y)."""
    v = single_source(EXACT, H, D, w0, Tg, M, Tv, A, F, eta)
    return dict(X=X, Y=Y, Cm=v["Cm"], Xm=v["Xm"], um=dangerous_speed(v["f"], v["vm"], v["vm1"]))


# The window's inputs: name, X, Y, H, D, w0, Tg, share (%); Sec of the pollutant in g/s.
ROWS = [
    ("Цех", "150", "300", "12", "0.6", "5", "90", "60"),
    ("Склад", "330", "180", "4", "0.3", "3", "45", "40"),
    ("Котельная", "400", "380", "20", "1", "8", "150", "25"),
]
SEC = "0.079"
TV, A, F, ETA, USTAR = "25", "160", "2.5", "1.2", "9"

# name, direction, speed, nodes (x, y) in metres on the 10 m grid
CASES = [
    ("OneDirectionAtSixMetres", "200", "6",
     [(160, 330), (180, 400), (340, 200), (480, 600), (430, 460), (500, 650), (150, 300)]),
    ("EveryDirectionAtSixMetres", None, "6",
     [(150, 300), (250, 250), (520, 100), (-40, 400), (400, 450), (600, 600), (330, 180)]),
    ("EveryDirectionDangerousSpeeds", None, None,
     [(200, 320), (330, 200), (100, 100), (450, 420), (-80, -80), (560, 10)]),
    ("OneDirectionDangerousSpeeds", "75", None,
     [(100, 290), (0, 250), (280, 170), (200, 160), (320, 370)]),
]

def reach(H, D, w0, Tg, M, level, Tv=20, A=200, F=1, eta=1, ustar=7):
    """How far the highest axis concentration over the dangerous speeds stays at `level`."""
    source = plume(N(0), N(0), N(H), N(D), N(w0), N(Tg), N(M), N(Tv), N(A), N(F), N(eta))
    us = {N(i) / 2 for i in range(1, int(2 * N(ustar)) + 1)} | {min(max(source["um"], N("0.5")), N(ustar))}
    south = wind_from(180)
    axis = lambda d: max(contribution(source, u, south, (N(0), d), N(F)) for u in us)
    lo, hi = source["Xm"], 2 * source["Xm"]
    while axis(hi) >= level:
        lo, hi = hi, 2 * hi
    for _ in range(80):
        mid = (lo + hi) / 2
        lo, hi = (mid, hi) if axis(mid) >= level else (lo, mid)
    return lo


if __name__ == "__main__":
    # The site's source with the gypsum dust's second emission: 0.05 of its ПДК of 0.15.
    print(f"// reach of 0,05 ПДК: {nstr(reach(10, N('0.5'), 4, 100, N('0.623'), N('0.0075')), 15)} m")
    Tv, A_, F_, eta = N(TV), N(A), N(F), N(ETA)
    sources = []
    for name, X, Y, H, D, w0, Tg, share in ROWS:
        M = N(share) / 100 * N(SEC)
        p = plume(N(X), N(Y), N(H), N(D), N(w0), N(Tg), M, Tv, A_, F_, eta)
        print(f"// {name}: Cm {nstr(p['Cm'], 12)} mg/m³, Xm {nstr(p['Xm'], 12)} m, um {nstr(p['um'], 12)} m/s")
        sources.append(p)
    for name, direction, speed, nodes in CASES:
        print(f"// {name}")
        for px, py in nodes:
            v = map_value(sources, F_, (px, py), direction, speed, USTAR)
            print(f"{{{px}, {py}, {nstr(v, 20, min_fixed=-50, max_fixed=50)}}},")
