#!/usr/bin/env python3
"""Independent figures of the dispersion formulas, for dispersion_test.cpp.

The formulas are those of tests/support/formulas.py, in its arithmetic EXTENDED:
every operation of a formula is carried out exactly and rounded to extended precision
(64-bit mantissa, to nearest, ties to even) in the order the formula is written;
decimal constants are the extended values nearest to them; the logarithm and the
exponential are the extended values nearest to the exact ones; a cube root is
e^((1/3) * ln x) with 1/3 the nearest extended, like every other power; each named
value is then rounded once more to double. Prints, for each run, the doubles of its
values and the number text of the profile at a few distances.

    python3 tests/dispersion/expected_dispersion.py
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
from formulas import EXTENDED, Ext, Fault, dbl, lit, s1, single_source, text  # noqa: E402


def dispersion(M, Tv, eta, H=10, D="0.5", w0=4, Tg=100, A=200, F=1):
    M, Tv, eta = Ext(M), Ext(Tv), Ext(eta)
    H, D, w0, Tg, A, F = Ext(H), lit(D), Ext(w0), Ext(Tg), Ext(A), Ext(F)
    v = single_source(EXTENDED, H, D, w0, Tg, M, Tv, A, F, eta)
    c = []
    for i in range(1, 201):
        x = dbl(50 * Ext(i))
        r = dbl(x / v["Xm"])
        c.append(float(dbl(v["Cm"] * dbl(s1(r, F, EXTENDED)))))
    return {k: float(v[k]) for k in ("vm", "fe", "m", "n", "d", "Cm", "Xm")}, c


# The rows of the exact test, and a run whose profile text at 400 m tells a cube root
# through logarithms from the true cube root in its fifteenth digit.
RUNS = [("Defaults", 1.0, 20.0, 1.0), ("StrongLift", 1.0, -1000.0, 1.0),
        ("NearlyNoOverheat", 1.0, 99.5, 1.0), ("WeakLift", 1.0, 95.0, 1.0),
        ("FrostAndHills", 0.079, -12.3, 1.7), ("ColdHeavyHills", 1.392, -26.0, 2.4)]

for name, M, Tv, eta in RUNS:
    values, c = dispersion(M, Tv, eta)
    print(name, "M", repr(M), "Tv", repr(Tv), "eta", repr(eta))
    print("  " + ", ".join("%s %r" % kv for kv in values.items()))
    print("  c at 50, 400, 1900, 5000, 10000 m:", ", ".join(repr(c[i]) for i in (0, 7, 37, 99, 199)))
    print("  text at 400 m:", text(c[7]))
for Tv in (100.0, 101.0):
    try:
        dispersion(1.0, Tv, 1.0)
    except Fault as e:
        print("Tv", Tv, "fails:", e)
