#!/usr/bin/env python3
"""Independent figures of the map window's CSV export, for concentration_map_window_test.cpp.

Three sources of a heavy dust (F = 2,5) under non-default weather; four winds: one
direction at a fixed 6 m/s, every direction at 6 m/s, every direction over the
dangerous speeds, and one direction over the dangerous speeds. Every formula is
worked at 50 significant digits straight from the method's text, with no rounding
to double anywhere (the program keeps its single-source figures as doubles and works
the map in double, so the two agree to about 13 significant digits). Prints the C++
table of nodes and concentrations in mg/m³.

    python3 tests/map/expected_map_export.py
"""
from mpmath import mp, mpf, sqrt, cbrt, sin, cos, atan2, pi, nstr

mp.dps = 50

N = mpf  # every decimal constant is given as text, so it is exact


def single_source(H, D, w0, Tg, M, Tv, A, F, eta):
    """Cm, Xm and the dangerous speed um of one source."""
    V1 = pi * D ** 2 * w0 / 4
    dT = Tg - Tv
    f = 1000 * w0 ** 2 * D / (H ** 2 * dT)
    vm = N("0.65") * cbrt(V1 * dT / H)
    vm1 = N("1.3") * w0 * D / H
    fe = 800 * vm1 ** 3
    f1 = fe if fe < f < 100 else f
    if f < 100:
        m = 1 / (N("0.67") + N("0.1") * sqrt(f1) + N("0.34") * cbrt(f1))
    else:
        m = N("1.47") / cbrt(f1)
    if vm >= 2:
        n = N(1)
    elif vm >= N("0.5"):
        n = N("0.532") * vm ** 2 - N("2.13") * vm + N("3.13")
    else:
        n = N("4.4") * vm
    if f < 100:
        if vm <= N("0.5"):
            d = N("2.48") * (1 + N("0.28") * cbrt(fe))
        elif vm <= 2:
            d = N("4.95") * vm * (1 + N("0.28") * cbrt(f))
        else:
            d = 7 * sqrt(vm) * (1 + N("0.28") * cbrt(f))
    elif vm1 <= N("0.5"):
        d = N("5.7")
    elif vm1 <= 2:
        d = N("11.4") * vm1
    else:
        d = 16 * sqrt(vm1)
    Cm = A * M * F * m * n * eta / (H ** 2 * cbrt(V1 * dT))
    Xm = (5 - F) * d * H / 4
    if f < 100:
        lift = vm
        um = N("0.5") if lift <= N("0.5") else lift if lift <= 2 else lift * (1 + N("0.12") * sqrt(f))
    else:
        lift = vm1
        um = N("0.5") if lift <= N("0.5") else lift if lift <= 2 else N("2.2") * lift
    return Cm, Xm, um


def axis_factor(t, F):
    if t <= 1:
        return 3 * t ** 4 - 8 * t ** 3 + 6 * t ** 2
    if t <= 8:
        return N("1.13") / (N("0.13") * t ** 2 + 1)
    if F <= N("1.5"):
        return t / (N("3.58") * t ** 2 - N("35.2") * t + 120)
    return 1 / (N("0.1") * t ** 2 + N("2.47") * t - N("17.8"))


def cross_factor(u, x, y):
    ty = (u if u <= 5 else N(5)) * y ** 2 / x ** 2
    return 1 / (1 + 5 * ty + N("12.8") * ty ** 2 + 17 * ty ** 3 + N("45.1") * ty ** 4) ** 2


def at_speed(source, u, theta, px, py, F):
    """One source's ground-level concentration at (px, py) for the wind from theta (radians)."""
    X, Y, Cm, Xm, um = source
    ex, ey = -sin(theta), -cos(theta)
    dx, dy = px - X, py - Y
    x = dx * ex + dy * ey
    if x <= 0:
        return N(0)
    y = abs(dx * ey - dy * ex)
    k = u / um
    r = N("0.67") * k + N("1.67") * k ** 2 - N("1.34") * k ** 3 if k <= 1 else 3 * k / (2 * k ** 2 - k + 2)
    if k <= N("0.25"):
        p = N(3)
    elif k <= 1:
        p = N("8.43") * (1 - k) ** 5 + 1
    else:
        p = N("0.32") * k + N("0.68")
    return r * Cm * axis_factor(x / (p * Xm), F) * cross_factor(u, x, y)


def node_value(sources, F, px, py, direction, speed, ustar):
    if direction is None:
        thetas = [N(deg) * pi / 180 for deg in range(360)]
        for X, Y, *_ in sources:
            if (px, py) != (X, Y):
                # The wind blowing from the source straight over the node.
                thetas.append(atan2(-(px - X), -(py - Y)))
    else:
        thetas = [N(direction) * pi / 180]
    if speed is None:
        us = {N(i) / 2 for i in range(1, int(2 * N(ustar)) + 1)}
        us |= {min(max(s[4], N("0.5")), N(ustar)) for s in sources}
    else:
        us = {N(speed)}
    return max(sum(at_speed(s, u, t, px, py, F) for s in sources) for u in us for t in thetas)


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
    Cm, Xm, um = single_source(N(H), N(D), N(w0), N(Tg), N(M), N(Tv), N(A), N(F), N(eta))
    us = {N(i) / 2 for i in range(1, int(2 * N(ustar)) + 1)} | {min(max(um, N("0.5")), N(ustar))}
    source = (N(0), N(0), Cm, Xm, um)
    axis = lambda d: max(at_speed(source, u, pi, N(0), d, N(F)) for u in us)  # wind from the south
    lo, hi = Xm, 2 * Xm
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
        Cm, Xm, um = single_source(N(H), N(D), N(w0), N(Tg), M, Tv, A_, F_, eta)
        print(f"// {name}: Cm {nstr(Cm, 12)} mg/m³, Xm {nstr(Xm, 12)} m, um {nstr(um, 12)} m/s")
        sources.append((N(X), N(Y), Cm, Xm, um))
    for name, direction, speed, nodes in CASES:
        print(f"// {name}")
        for px, py in nodes:
            v = node_value(sources, F_, N(px), N(py), direction, speed, USTAR)
            print(f"{{{px}, {py}, {nstr(v, 20, min_fixed=-50, max_fixed=50)}}},")
