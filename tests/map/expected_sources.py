#!/usr/bin/env python3
"""Independent figures of the map's cold point sources, area sources, summation groups and
background, worked apart from the program's code.

Conventions (those of expected_map.py, whose helpers are imported):
- Every named single-source value (V1, v'm, K, n, d, Cm, Xm, um; for the hot kind also dT, f,
  vm, fe, m) is worked at 50 digits and rounded once to double, as the program keeps it. From
  there on everything is worked at 50 digits: r and p, the axis and crosswind factors, the
  geometry of every wind direction and sub-source, the sums over sources and pollutants.
- A power x^(a/b) is e^(q * ln x) with q the extended (64-bit) value nearest a/b, as the cube
  root is e^((1/3) * ln x).
- Decimal inputs are taken as exact decimals (write them as strings or integers).

Plan and wind:
- X points east, Y north, in metres (the map's plan: X to the right, Y up).
- A wind is (theta, u): theta the direction it blows FROM, degrees clockwise from north, u in
  m/s. The plume travels along e = (-sin theta, -cos theta). For a source at (Xs, Ys) and a
  point (x0, y0): x = (x0 - Xs, y0 - Ys) . e along the wind (no contribution unless x > 0),
  y = |cross product| across it; c = r(u/um) Cm * s1(x / (p(u/um) Xm)) * s2(u, x, y).
- The scan (maximum): every speed of the caller's list, ascending; for each, the directions
  0, 1, ..., 359 degrees and then, source by source, the exact direction from each emitting
  point (every sub-source of an area source) to the point. The first wind reaching the largest
  value is the wind reported.

Area source: a rectangle with centre (X, Y), length L along its axis, width W across it and
rotation phi degrees: the length axis is turned phi degrees CLOCKWISE FROM EAST on the plan
(phi = 0: length west-east; phi = 90: length north-south, its +L end to the south). The unit
vectors are a = (cos phi, -sin phi) along the length, b = (sin phi, cos phi) across it. It is
split into nx cells along the length and ny across; cell (i, j) is a sub-source at
(X, Y) + (-L/2 + (i + 1/2) L/nx) a + (-W/2 + (j + 1/2) W/ny) b with emission M/(nx ny)
(rounded to double) and the very-low-speed form of its height H.

Summation group: at each scanned wind, the sum over its members of c/ПДК; its value is the
largest such sum over the scan (not the sum of the members' separate maxima). A background is
a constant in mg/m3 added to its pollutant's field; a group's background share is the sum of
its members' background/ПДК.

The low-source factor s1H = 0.125 (10 - H) + 0.125 (H - 2) s1 (H < 10 m, x/Xm < 1) is left out
unless asked for (low_source=True): the map's forms as asked for do not name it, the method does.

    python3 tests/map/expected_sources.py [single] [cold-map] [area] [group] [levels]

Every part by default; "area" takes about 8 minutes (the 16 x 16 scans), "levels" (the
program's own subdivision, 22 x 8 cells near the rectangle) about as long, the rest seconds.
"""
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
for folder in (HERE, HERE.parent / "dispersion"):
    if (folder / "expected_map.py").exists():
        sys.path.insert(0, str(folder))
        break
from expected_map import D, p_of, plume as hot_plume, r_of, s1, s2  # noqa: E402

from mpmath import mp, mpf, sqrt, exp, log, pi, sin, cos, atan2, nstr  # noqa: E402

mp.dps = 50


def exponent(num, den):
    with mp.workprec(64):
        return mpf(num) / den


FOUR_THIRDS = exponent(4, 3)
SEVEN_THIRDS = exponent(7, 3)


def power(x, q):
    return exp(q * log(x))


def exact(v):
    return v if isinstance(v, mpf) else mpf(str(v))


def n_of(v):
    """The hot case's n, of vm or (cold) of v'm."""
    if v >= 2:
        return mpf(1)
    if v >= mpf("0.5"):
        return D(mpf("0.532") * v ** 2 - mpf("2.13") * v + mpf("3.13"))
    return D(mpf("4.4") * v)


def cold_d_um(vm1):
    """d and um of the f >= 100 forms, by the band of v'm."""
    if vm1 <= mpf("0.5"):
        return D(mpf("5.7")), D(mpf("0.5"))
    if vm1 <= 2:
        return D(mpf("11.4") * vm1), D(vm1)
    return D(16 * sqrt(vm1)), D(mpf("2.2") * vm1)


def named_values(kind, X, Y, H, M, A, F, eta, Dm=None, w0=None, Tg=None, Tv=None):
    """Every named value of one source, as a dict with X, Y, H, F, Cm, Xm, um and the rest.

    kind: "точечный" (hot: expected_map.plume), "точечный холодный" (cold, whatever Tg and Tv),
    "площадной" (one sub-source of an area source, M being the sub-source's emission).
    """
    X, Y, H, M, A, F, eta = (exact(v) for v in (X, Y, H, M, A, F, eta))
    out = dict(kind=kind, X=X, Y=Y, H=H, F=F)
    if kind == "точечный":
        p = hot_plume(X, Y, H, Dm, w0, Tg, M, Tv, A, F, eta)
        out.update(Cm=p["Cm"], Xm=p["Xm"], um=D(p["um"]))
    elif kind == "точечный холодный":
        Dm, w0 = exact(Dm), exact(w0)
        V1 = D(pi * Dm * Dm * w0 / 4)
        vm1 = D(mpf("1.3") * w0 * Dm / H)
        d, um = cold_d_um(vm1)
        out.update(V1=V1, vm1=vm1, d=d)
        if vm1 < mpf("0.5"):
            out.update(m1=mpf("0.9"), Cm=D(A * M * F * mpf("0.9") * eta / power(H, SEVEN_THIRDS)))
        else:
            n, K = n_of(vm1), D(Dm / (8 * V1))
            out.update(n=n, K=K, Cm=D(A * M * F * n * eta * K / power(H, FOUR_THIRDS)))
        out.update(Xm=D((5 - F) * d * H / 4), um=um)
    elif kind == "площадной":
        d = D(mpf("5.7"))
        out.update(m1=mpf("0.9"), d=d, Cm=D(mpf("0.9") * A * M * F * eta / power(H, SEVEN_THIRDS)),
                   Xm=D((5 - F) * d * H / 4), um=D(mpf("0.5")))
    else:
        raise ValueError(kind)
    return out


def plume(kind, *args, **kwargs):
    """(Cm, Xm, um) of one source; the arguments as named_values()."""
    v = named_values(kind, *args, **kwargs)
    return v["Cm"], v["Xm"], v["um"]


def area_subsources(X, Y, L, W, phi, nx, ny, H, M, A, F, eta):
    """The nx * ny sub-sources of a rectangle, as named_values() dicts (i along the length
    from its -L/2 end, j across from its -W/2 side, i outer)."""
    X, Y, L, W, phi = (exact(v) for v in (X, Y, L, W, phi))
    t = phi * pi / 180
    ax, ay, bx, by = cos(t), -sin(t), sin(t), cos(t)
    Msub = D(exact(M) / (nx * ny))
    one = named_values("площадной", 0, 0, H, Msub, A, F, eta)
    out = []
    for i in range(nx):
        s = -L / 2 + (i + mpf("0.5")) * L / nx
        for j in range(ny):
            w = -W / 2 + (j + mpf("0.5")) * W / ny
            out.append(dict(one, X=X + s * ax + w * bx, Y=Y + s * ay + w * by, M=Msub))
    return out


def along(theta):
    t = exact(theta) * pi / 180
    return -sin(t), -cos(t)


def scanned_winds(point, plumes, speeds, places=None):
    """The scan's winds for a point, in order: (theta in degrees, u, ex, ey). The straight
    winds blow from each emitting point, or from `places` when given (the program's scan
    takes an area source's centre, not each of its sub-sources)."""
    x0, y0 = (exact(v) for v in point)
    dirs = [(mpf(deg),) + along(deg) for deg in range(360)]
    seen = set()
    origins = [(p["X"], p["Y"]) for p in plumes] if places is None else \
        [tuple(exact(v) for v in place) for place in places]
    for X, Y in origins:
        if (X, Y) in seen:
            continue
        seen.add((X, Y))
        dx, dy = x0 - X, y0 - Y
        R = sqrt(dx ** 2 + dy ** 2)
        if R:
            dirs.append((atan2(-dx, -dy) * 180 / pi % 360, dx / R, dy / R))
    return [(th, exact(u), ex, ey) for u in speeds for th, ex, ey in dirs]


def at_speed(plumes, u):
    """Each plume's Cmu and Xmu at speed u."""
    out = []
    for p in plumes:
        k = u / p["um"]
        out.append((p, r_of(k) * p["Cm"], p_of(k) * p["Xm"]))
    return out


def ground(scaled, u, ex, ey, point):
    """The concentration at a point for one wind: (without, with) the low-source factor."""
    x0, y0 = point
    plain = low = mpf(0)
    for p, Cmu, Xmu in scaled:
        dx, dy = x0 - p["X"], y0 - p["Y"]
        x = dx * ex + dy * ey
        if x <= 0:
            continue
        y = abs(dy * ex - dx * ey)
        t = x / Xmu
        f1 = s1(t, p["F"])
        c = Cmu * s2(u, x, y)
        plain += c * f1
        if p["H"] < 10 and t < 1:
            f1 = mpf("0.125") * (10 - p["H"]) + mpf("0.125") * (p["H"] - 2) * f1
        low += c * f1
    return plain, low


def concentration(plumes, point, theta, u, low_source=False):
    """The ground concentration at a point for one wind, summed over the plumes."""
    u = exact(u)
    ex, ey = along(theta)
    return ground(at_speed(plumes, u), u, ex, ey, tuple(exact(v) for v in point))[low_source]


def scan(members, point, speeds, places=None):
    """Largest over the scan of sum(weight * c); members are (plumes, weight) pairs.
    Returns ((value, theta, u) without, (value, theta, u) with the low-source factor)."""
    every = [p for plumes, _ in members for p in plumes]
    pt = tuple(exact(v) for v in point)
    best = [(mpf(-1), None, None), (mpf(-1), None, None)]
    last_u = None
    for th, u, ex, ey in scanned_winds(point, every, speeds, places):
        if u != last_u:
            scaled = [(at_speed(plumes, u), exact(w)) for plumes, w in members]
            last_u = u
        sums = [mpf(0), mpf(0)]
        for s, w in scaled:
            both = ground(s, u, ex, ey, pt)
            sums = [sums[0] + w * both[0], sums[1] + w * both[1]]
        best = [(v, th, u) if v > b[0] else b for v, b in zip(sums, best)]
    return best


def group_scan(members, point, speeds, low_source=False, places=None):
    return scan(members, point, speeds, places)[low_source]


def maximum(plumes, point, speeds, low_source=False, places=None):
    """A pollutant's field at a point: (largest c over the scan, theta, u)."""
    return group_scan([(plumes, 1)], point, speeds, low_source, places)


def group_value(members, point, speeds, low_source=False):
    """A summation group at a point; members are (plumes, ПДК). Returns (share, theta, u)."""
    return group_scan([(plumes, 1 / exact(pdk)) for plumes, pdk in members], point, speeds, low_source)


def with_background(c, background):
    return c + exact(background)


def default_speeds(plumes, ustar=7):
    """The window's "опасная" list: 0.5, 1, ..., u* and each um (at most u*)."""
    ustar = exact(ustar)
    out = {mpf(i) / 2 for i in range(1, int(2 * ustar) + 1)}
    out |= {min(max(p["um"], mpf("0.5")), ustar) for p in plumes}
    return sorted(out)


def g(v):
    return nstr(v, 17, min_fixed=-50, max_fixed=50)


def show_values(label, v):
    keys = [k for k in ("V1", "vm1", "K", "n", "m1", "d", "Cm", "Xm", "um") if k in v]
    print(f"// {label}")
    print("//   " + ", ".join(f"{k} = {g(v[k])}" for k in keys))
    print(f'{{"{label}", {g(v["Cm"])}, {g(v["Xm"])}, {g(v["um"])}}},')


COMMON = dict(M=1, A=200, F=1, eta=1)

# label, X, Y, H, D, w0: one cold source in each band of v'm and one very low exit speed
COLD = [
    ("cold v'm = 0.5 (d = 5.7 band, not very low)", 0, 0, 13, 1, 5),
    ("cold 0.5 < v'm <= 2 (v'm = 0.65)", 0, 0, 10, 1, 5),
    ("cold v'm > 2 (v'm = 2.6)", 0, 0, 10, 2, 10),
    ("cold very low exit speed (v'm = 0.26)", 0, 0, 10, "0.5", 4),
]

# the rectangle: centre, L, W, phi, H, M; the points; the subdivisions
AREA = dict(X=200, Y=150, L=60, W=20, phi=30, H=2, M="0.3")
AREA_POINTS = [(210, 145), (290, 150), (200, 230), (120, 60)]
AREA_WIND = (250, 1)

# two pollutants from three sources: (kind, X, Y, H, D, w0, Tg, M of pollutant 1, of pollutant 2)
GROUP_SOURCES = [
    ("точечный", 0, 0, 25, 1, 8, 120, "2.0", "0.1"),
    ("точечный холодный", 300, 0, 15, "0.8", 6, 20, "0.05", "1.5"),
    ("точечный", 150, 250, 20, "0.6", 5, 90, "0.3", "0.3"),
]
GROUP_PDK = ("0.2", "0.5")
GROUP_BACKGROUND = ("0.04", "0.1")
GROUP_POINTS = [(150, 120), (150, -200), (400, 200)]


def group_plumes(which):
    out = []
    for kind, X, Y, H, Dm, w0, Tg, M1, M2 in GROUP_SOURCES:
        M = (M1, M2)[which]
        out.append(named_values(kind, X, Y, H, M, 200, 1, 1, Dm=Dm, w0=w0, Tg=Tg, Tv=20))
    return out


def main(parts):
    if "single" in parts:
        single()
    if "cold-map" in parts:
        cold_map()
    if "area" in parts:
        area()
    if "group" in parts:
        group()
    if "levels" in parts:
        levels()


def single():
    print("// Single sources (M = 1 g/s, A = 200, F = 1, eta = 1): label, Cm, Xm, um")
    for label, X, Y, H, Dm, w0 in COLD:
        show_values(label, named_values("точечный холодный", X, Y, H, Dm=Dm, w0=w0, **COMMON))
    show_values("area sub-source, H = 2", named_values("площадной", 0, 0, 2, **COMMON))


def cold_map():
    print("// The cold source of v'm = 0.65 at (0, 0): node, wind (theta, u) and value, full scan")
    p = [named_values("точечный холодный", 0, 0, 10, Dm=1, w0=5, **COMMON)]
    for node in [(0, -60), (50, 80), (-200, 30)]:
        v, th, u = maximum(p, node, default_speeds(p))
        print(f"{{{node[0]}, {node[1]}, {g(th)}, {g(u)}, {g(v)}}},")


def area():
    print(f"// Area source {AREA}, F = 1, A = 200, eta = 1")
    args = dict(AREA, A=200, F=1, eta=1)
    for n in (1, 4, 16):
        subs = area_subsources(args["X"], args["Y"], args["L"], args["W"], args["phi"], n, n,
                               args["H"], args["M"], args["A"], args["F"], args["eta"])
        print(f"// {n} x {n}: node, wind from {AREA_WIND[0]} at {AREA_WIND[1]} m/s; then the full scan"
              " (theta, u, value); then the full scan with s1H")
        speeds = default_speeds(subs)
        for node in AREA_POINTS:
            one = concentration(subs, node, *AREA_WIND)
            (v, th, u), (vl, thl, ul) = scan([(subs, 1)], node, speeds)
            print(f"{{{n}, {node[0]}, {node[1]}, {g(one)}, {g(th)}, {g(u)}, {g(v)},"
                  f" {g(thl)}, {g(ul)}, {g(vl)}}},")


def group():
    print(f"// Group of two pollutants, ПДК {GROUP_PDK}, background {GROUP_BACKGROUND} mg/m3")
    fields = [group_plumes(0), group_plumes(1)]
    speeds = default_speeds(fields[0] + fields[1])
    for node in GROUP_POINTS:
        shares = []
        for which in (0, 1):
            c, th, u = maximum(fields[which], node, speeds)
            cb = with_background(c, GROUP_BACKGROUND[which])
            shares.append(c / exact(GROUP_PDK[which]))
            print(f"//   pollutant {which + 1} at {node}: c = {g(c)} at ({g(th)}, {g(u)}),"
                  f" with background {g(cb)}")
        gv, th, u = group_value(list(zip(fields, GROUP_PDK)), node, speeds)
        bg = sum(exact(b) / exact(q) for b, q in zip(GROUP_BACKGROUND, GROUP_PDK))
        print(f"//   sum of the members' maxima {g(shares[0] + shares[1])}, group {g(gv)}"
              f" at ({g(th)}, {g(u)}), group with background {g(gv + bg)}")
        print(f"{{{node[0]}, {node[1]}, {g(gv)}, {g(th)}, {g(u)}, {g(gv + bg)}}},")


def program_levels(L, W, H, F):
    """The program's subdivisions of an L x W rectangle at height H (AreaLevels): the
    finest with cells no longer than Xm/4 of a sub-source, each next one halving the counts
    (rounding up) down to one cell; a node takes the coarsest whose longer cell side is at
    most 1/32 of its distance from the rectangle. Returns [(along, across, from m)]."""
    finest = float(D((5 - exact(F)) * D(mpf("5.7")) * exact(H) / 4)) / 4
    along = max(1, int(-(-float(L) // finest)))
    across = max(1, int(-(-float(W) // finest)))
    out = []
    while True:
        cell = max(float(L) / along, float(W) / across)
        out.append((along, across, 0.0 if not out else cell * 32))
        if along == 1 and across == 1:
            return out
        along, across = (along + 1) // 2, (across + 1) // 2


def level_at(area, point, levels):
    """The level a node takes: by its distance from the rectangle."""
    t = exact(area["phi"]) * pi / 180
    dx, dy = exact(point[0]) - exact(area["X"]), exact(point[1]) - exact(area["Y"])
    u = abs(dx * cos(t) - dy * sin(t)) - exact(area["L"]) / 2
    v = abs(dx * sin(t) + dy * cos(t)) - exact(area["W"]) / 2
    d = sqrt(max(u, 0) ** 2 + max(v, 0) ** 2)
    return max(k for k, (_, _, start) in enumerate(levels) if d >= start)


LEVEL_POINTS = [(210, 145), (290, 150), (200, 230), (120, 60), (600, 150), (200, 1200)]


def levels():
    """The area source of `area` as the program subdivides it at each point, its straight
    winds blowing from the centre: the fixed wind, then the full scan."""
    args = dict(AREA, A=200, F=1, eta=1)
    table = program_levels(AREA["L"], AREA["W"], AREA["H"], 1)
    print(f"// Area source {AREA} as the program subdivides it: {table}")
    print(f"// node, level, cells along x across, wind from {AREA_WIND[0]} at {AREA_WIND[1]} m/s;"
          " then the full scan (theta, u, value)")
    for node in LEVEL_POINTS:
        k = level_at(AREA, node, table)
        nx, ny, _ = table[k]
        subs = area_subsources(args["X"], args["Y"], args["L"], args["W"], args["phi"], nx, ny,
                               args["H"], args["M"], args["A"], args["F"], args["eta"])
        one = concentration(subs, node, *AREA_WIND)
        v, th, u = maximum(subs, node, default_speeds(subs), places=[(AREA["X"], AREA["Y"])])
        print(f"{{{node[0]}, {node[1]}, {k}, {nx}, {ny}, {g(one)}, {g(th)}, {g(u)}, {g(v)}}},")


PARTS = ("single", "cold-map", "area", "group", "levels")

if __name__ == "__main__":
    main(sys.argv[1:] or PARTS)
