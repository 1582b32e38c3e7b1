#!/usr/bin/env python3
"""Independent figures of the computed concentration map, for concentration_map_test.cpp.

Each source's Cm, Xm, f, vm and v'm come out of the single-source formulas with every
named value rounded once to double, as the program keeps them (its intermediates are
extended). From there on everything is worked at 50 digits with mpmath: the dangerous
speed, r and p, the axis and crosswind factors, the geometry of every wind direction
(0°, 1°, ..., 359° and each source's direction straight to the node) and the speed scan.
The program works those in double, so the two agree to about 13 significant digits.
Prints the C++ table of nodes and values.
"""
from mpmath import mp, mpf, sqrt, exp, log, pi, sin, cos, nstr

mp.dps = 50

# A cube root is e^((1/3) * ln x) like every other power, 1/3 being the nearest extended.
with mp.workprec(64):
    THIRD = mpf(1) / 3


def cbrt(x):
    return exp(THIRD * log(x))


def D(v):
    return mpf(float(v))


def plume(X, Y, H, Dm, w0, Tg, M, Tv, A, F, eta):
    H, Dm, w0, Tg, M, Tv, A, F, eta = (mpf(str(v)) for v in (H, Dm, w0, Tg, M, Tv, A, F, eta))
    V1 = D(pi * Dm * Dm * w0 / 4)
    dT = D(Tg - Tv)
    f = D(1000 * w0 * w0 * Dm / (H * H * dT))
    vm = D(mpf("0.65") * cbrt(V1 * dT / H))
    vm1 = D(mpf("1.3") * w0 * Dm / H)
    fe = D(800 * vm1 ** 3)
    f1 = fe if fe < f < 100 else f
    if f < 100:
        m = D(1 / (mpf("0.67") + mpf("0.1") * sqrt(f1) + mpf("0.34") * cbrt(f1)))
    else:
        m = D(mpf("1.47") / cbrt(f1))
    if vm >= 2:
        n = mpf(1)
    elif vm >= mpf("0.5"):
        n = D(mpf("0.532") * vm ** 2 - mpf("2.13") * vm + mpf("3.13"))
    else:
        n = D(mpf("4.4") * vm)
    if f < 100:
        if vm <= mpf("0.5"):
            d = D(mpf("2.48") * (1 + mpf("0.28") * cbrt(fe)))
        elif vm <= 2:
            d = D(mpf("4.95") * vm * (1 + mpf("0.28") * cbrt(f)))
        else:
            d = D(7 * sqrt(vm) * (1 + mpf("0.28") * cbrt(f)))
    else:
        if vm1 <= mpf("0.5"):
            d = D(mpf("5.7"))
        elif vm1 <= 2:
            d = D(mpf("11.4") * vm1)
        else:
            d = D(16 * sqrt(vm1))
    Cm = D(A * M * F * m * n * eta / (H * H * cbrt(V1 * dT)))
    Xm = D((5 - F) * d * H / 4)
    # The dangerous speed, worked exactly from the stored f, vm and v'm.
    if f < 100:
        um = mpf("0.5") if vm <= mpf("0.5") else vm if vm <= 2 else vm * (1 + mpf("0.12") * sqrt(f))
    else:
        um = mpf("0.5") if vm1 <= mpf("0.5") else vm1 if vm1 <= 2 else mpf("2.2") * vm1
    return dict(X=mpf(X), Y=mpf(Y), Cm=Cm, Xm=Xm, um=um)


def r_of(k):
    if k <= 1:
        return mpf("0.67") * k + mpf("1.67") * k ** 2 - mpf("1.34") * k ** 3
    return 3 * k / (2 * k ** 2 - k + 2)


def p_of(k):
    if k <= mpf("0.25"):
        return mpf(3)
    if k <= 1:
        return mpf("8.43") * (1 - k) ** 5 + 1
    return mpf("0.32") * k + mpf("0.68")


def s1(t, F):
    if t <= 1:
        return 3 * t ** 4 - 8 * t ** 3 + 6 * t ** 2
    if t <= 8:
        return mpf("1.13") / (mpf("0.13") * t ** 2 + 1)
    if F <= mpf("1.5"):
        return t / (mpf("3.58") * t ** 2 - mpf("35.2") * t + 120)
    return 1 / (mpf("0.1") * t ** 2 + mpf("2.47") * t - mpf("17.8"))


def s2(u, x, y):
    ty = (u if u <= 5 else 5) * y ** 2 / x ** 2
    return 1 / (1 + 5 * ty + mpf("12.8") * ty ** 2 + 17 * ty ** 3 + mpf("45.1") * ty ** 4) ** 2


def contribution(p, u, ex, ey, nx, ny, F):
    dx, dy = nx - p["X"], ny - p["Y"]
    x = dx * ex + dy * ey
    if x <= 0:
        return mpf(0)
    y = abs(dy * ex - dx * ey)
    k = u / p["um"]
    Cmu, Xmu = r_of(k) * p["Cm"], p_of(k) * p["Xm"]
    return Cmu * s1(x / Xmu, F) * s2(u, x, y)


def speeds(plumes, fixed, ustar):
    if fixed is not None:
        return [mpf(str(fixed))]
    ustar = mpf(str(ustar))
    out = {mpf(i) / 2 for i in range(1, int(2 * ustar) + 1)}
    out |= {min(max(p["um"], mpf("0.5")), ustar) for p in plumes}
    return sorted(out)


def value(plumes, F, node, direction=None, speed=None, ustar=7):
    nx, ny = (mpf(v) for v in node)
    winds = []
    if direction is not None:
        t = mpf(str(direction)) * pi / 180
        winds.append((-sin(t), -cos(t)))
    else:
        for deg in range(360):
            t = mpf(deg) * pi / 180
            winds.append((-sin(t), -cos(t)))
        for p in plumes:
            dx, dy = nx - p["X"], ny - p["Y"]
            R = sqrt(dx ** 2 + dy ** 2)
            winds.append((dx / R, dy / R) if R else (mpf(0), mpf(-1)))
    best = mpf(0)
    for u in speeds(plumes, speed, ustar):
        for ex, ey in winds:
            best = max(best, sum(contribution(p, u, ex, ey, nx, ny, F) for p in plumes))
    return best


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
            v = value(plumes, mpf(F), node, direction, speed)
            print(f"{{{node[0]}, {node[1]}, {nstr(v, 20, min_fixed=-50, max_fixed=50)}}},")
