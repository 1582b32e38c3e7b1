#!/usr/bin/env python3
"""Independent figures of a calculation point between the map's nodes, for points_test.cpp.

Two sources under the usual weather (Tv = 20, A = 200, F = 1, eta = 1, u* = 7): a hot stack
and a cold vent of the very-low-speed form. Both emit пыль гипсовая (1, ПДК 0,15 as shipped);
the vent also emits оксид азота (3, ПДК 0,06). The point's fields, in the order the program
gives them: pollutant 1, pollutant 3, then the group of the two, whose figure is the largest
over the winds of the sum of the members' c/ПДК. No background.

Conventions (those of expected_sources.py, whose helpers are imported):
- Each source's named values are worked at 50 digits and rounded once to double, as the
  program keeps them; everything from there on is worked at 50 digits. The program works
  the scan in double, so the two agree to about 13 significant digits.
- The sources' inputs are exact decimals; the point's coordinates are the doubles nearest
  316.3 and 166.7, as the program holds them. The point lies 90 m from the stack and 37 m
  from the vent, upwind of it 10° apart (323° and 334°): both add to every figure but
  pollutant 3's, and the group's wind is not pollutant 1's.
- The speeds are the map's: 0.5, 1, ..., u* and each source's um pinned into [0.5, u*].
- The winds are the map's, in its order: each direction at every speed, the directions
  0°, 1°, ..., 359° first, then the straight winds from each source's place to the point
  in the order of the sources. Every field scans the same winds, a place whose source does
  not emit the field's pollutant among them. The first wind reaching the largest value is
  the wind reported; the runner-up's relative gap is printed to show that the double
  arithmetic cannot pick another one.
- The low-source factor s1H of the vent (H < 10 m) is left out, as the map leaves it out.

Each field prints {value, direction, speed}, then {source, value, percent} for every source
that adds, the largest first: its part of the figure at that wind (a group's in shares of
the ПДК) and its percent of the figure. Lines beginning // are notes.

scripts/expected does not list this script yet: it reads every test it names, and
tests/map/points_test.cpp does not exist. Once it holds the figures, the entry is
    ("tests/map/expected_points.py", ["tests/map/points_test.cpp"], [r"(?m)^//.*"]),

    python3 tests/map/expected_points.py
"""
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "support"))
from expected_sources import default_speeds, named_values, scanned_winds  # noqa: E402
from formulas import contribution  # noqa: E402

from mpmath import mp, mpf, nstr  # noqa: E402

mp.dps = 50

WEATHER = dict(Tv=20, A=200, F=1, eta=1)
USTAR = 7

# name, kind, X, Y, H, D, w0, Tg, {pollutant: M in g/s}
SOURCES = [
    ("hot stack", "точечный", "262.5", "238.5", 10, "0.5", 4, 100, {1: "0.623"}),
    ("cold vent", "точечный холодный", 300, 200, 6, "0.3", 6, None, {1: "0.02", 3: "0.01"}),
]
PDK = {1: "0.15", 3: "0.06"}  # ridazoVI.ini as shipped
GROUP = (1, 3)
POINT = (316.3, 166.7)  # as doubles


def plumes_of(pollutant):
    """The request's sources emitting the pollutant: (source index, named values)."""
    out = []
    for i, (_, kind, X, Y, H, Dm, w0, Tg, M) in enumerate(SOURCES):
        if pollutant in M:
            out.append((i, named_values(kind, X, Y, H, M[pollutant], WEATHER["A"], WEATHER["F"],
                                        WEATHER["eta"], Dm=Dm, w0=w0, Tg=Tg, Tv=WEATHER["Tv"])))
    return out


def winds(point, places, speeds):
    """The scan's winds in the map's order, each direction at every speed: (direction
    from, u, downwind vector). expected_sources.py lists them each speed at every direction."""
    by_speed = scanned_winds(point, [], speeds, places)
    n = len(by_speed) // len(speeds)
    return [(th, u, (ex, ey)) for i in range(n)
            for th, u, ex, ey in by_speed[i::n]]


def scan(members, point, every_wind):
    """The field's figure at the point over the winds; members are (plumes, weight).
    Returns the best (value, direction, u, {source: part}) and the runner-up's value."""
    best, second = None, mpf(-1)
    for th, u, e in every_wind:
        parts = {}
        for plumes, w in members:
            for i, p in plumes:
                parts[i] = parts.get(i, mpf(0)) + w * contribution(p, u, e, point, p["F"])
        total = sum(parts.values())
        if best is None or total > best[0]:
            if best is not None:
                second = max(second, best[0])
            best = (total, th, u, parts)
        else:
            second = max(second, total)
    return best, second


def d(v):
    return repr(float(v))


def main():
    point = tuple(mpf(v) for v in POINT)
    fields = {k: plumes_of(k) for k in PDK}
    everyone = [p for k in PDK for _, p in fields[k]]
    speeds = default_speeds(everyone, USTAR)
    # the places of the sources that emit anything, in the sources' order
    places = [(p["X"], p["Y"]) for _, p in sorted({i: p for k in PDK for i, p in fields[k]}.items())]
    every_wind = winds(point, places, speeds)

    print("// Expected figures for tests/map/points_test.cpp (tests/map/expected_points.py)")
    print(f"// weather {WEATHER}, u* {USTAR}; point ({POINT[0]}, {POINT[1]}); ПДК {PDK};"
          f" group of {GROUP}")
    for i, (name, kind, X, Y, H, Dm, w0, Tg, M) in enumerate(SOURCES):
        hot = f", Tg {Tg}" if Tg is not None else ""
        print(f"// source {i}, {name} ({kind}) at ({X}, {Y}): H {H}, D {Dm}, w0 {w0}{hot}, M {M}")
        for k in M:
            v = dict(fields[k])[i]
            print(f"//   pollutant {k}: Cm {d(v['Cm'])}, Xm {d(v['Xm'])}, um {d(v['um'])}")
    print("// speeds " + ", ".join(d(u) for u in speeds))

    cases = [(f"pollutant {k}", [(fields[k], 1)]) for k in PDK]
    cases.append((f"group of {GROUP[0]} and {GROUP[1]} (shares of the ПДК)",
                  [(fields[k], 1 / mpf(PDK[k])) for k in GROUP]))
    for label, members in cases:
        (value, th, u, parts), second = scan(members, point, every_wind)
        print(f"// {label}: value, direction, speed; runner-up"
              f" {nstr(second, 17)}, {nstr((value - second) / value, 3)} below")
        print(f"{{{d(value)}, {d(th)}, {d(u)}}},")
        for i, part in sorted(parts.items(), key=lambda kv: -kv[1]):
            if part > 0:
                print(f"{{{i}, {d(part)}, {d(100 * part / value)}}},")


if __name__ == "__main__":
    main()
