#!/usr/bin/env python3
"""Independent figures of the dispersion formulas, for dispersion_test.cpp.

Every operation of a formula is carried out exactly and rounded to extended precision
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
from number_text import text  # noqa: E402

from mpmath import mp, mpf, log, exp, sqrt, pi

mp.prec = 300


def rounded(v, bits):
    with mp.workprec(bits):
        return +v


class E:
    """An extended value; every operation on it is rounded to extended."""

    def __init__(self, v):
        self.v = rounded(mpf(v), 64)

    @staticmethod
    def of(v):
        return v if isinstance(v, E) else E(v)

    def __add__(self, o):
        return E(self.v + E.of(o).v)

    def __radd__(self, o):
        return E(E.of(o).v + self.v)

    def __sub__(self, o):
        return E(self.v - E.of(o).v)

    def __rsub__(self, o):
        return E(E.of(o).v - self.v)

    def __mul__(self, o):
        return E(self.v * E.of(o).v)

    def __rmul__(self, o):
        return E(E.of(o).v * self.v)

    def __truediv__(self, o):
        return E(self.v / E.of(o).v)

    def __rtruediv__(self, o):
        return E(E.of(o).v / self.v)


def lit(decimal):
    """A decimal constant as the nearest extended value."""
    with mp.workprec(64):
        return E(mpf(decimal))


class Fault(Exception):
    pass


def ln(x):
    if x.v <= 0:
        raise Fault("Floating point division by zero" if x.v == 0 else "Invalid floating point operation")
    return E(log(x.v))


def ex(x):
    return E(exp(x.v))


def root2(x):
    if x.v < 0:
        raise Fault("Invalid floating point operation")
    return E(sqrt(x.v))


THIRD = E(mpf(1) / 3)


def root3(x):
    return ex(THIRD * ln(x))


def dbl(x):
    """The value kept as a double."""
    return E(rounded(x.v, 53))


def cube(x):
    return x * x * x


def dispersion(M, Tv, eta, H=10, D="0.5", w0=4, Tg=100, A=200, F=1):
    M, Tv, eta = E(M), E(Tv), E(eta)
    H, D, w0, Tg, A, F = E(H), lit(D), E(w0), E(Tg), E(A), E(F)
    V1 = dbl(E(pi) * D * D * w0 / 4)
    dT = dbl(Tg - Tv)
    f = dbl(1000 * w0 * w0 * D / (H * H * dT))
    vm = dbl(lit("0.65") * root3(V1 * dT / H))
    vm1 = dbl(lit("1.3") * w0 * D / H)
    fe = dbl(800 * cube(vm1))
    f1 = fe if fe.v < f.v < 100 else f
    if f.v < 100:
        m = dbl(1 / (lit("0.67") + lit("0.1") * root2(f1) + lit("0.34") * root3(f1)))
    else:
        m = dbl(lit("1.47") / root3(f1))
    if vm.v >= 2:
        n = E(1)
    elif vm.v >= 0.5:
        n = dbl(lit("0.532") * (vm * vm) - lit("2.13") * vm + lit("3.13"))
    else:
        n = dbl(lit("4.4") * vm)
    if f.v < 100:
        if vm.v <= 0.5:
            d = dbl(lit("2.48") * (1 + lit("0.28") * root3(fe)))
        elif vm.v <= 2:
            d = dbl(lit("4.95") * vm * (1 + lit("0.28") * root3(f)))
        else:
            d = dbl(7 * root2(vm) * (1 + lit("0.28") * root3(f)))
    else:
        if vm1.v <= 0.5:
            d = dbl(lit("5.7"))
        elif vm1.v <= 2:
            d = dbl(lit("11.4") * vm1)
        else:
            d = dbl(16 * root2(vm1))
    Cm = dbl(A * M * F * m * n * eta / (H * H * root3(V1 * dT)))
    Xm = dbl((5 - F) * d * H / 4)
    c = []
    for i in range(1, 201):
        x = dbl(50 * E(i))
        r = dbl(x / Xm)
        if r.v <= 1:
            s1 = dbl(3 * (r * r * r * r) - 8 * (r * r * r) + 6 * (r * r))
        elif r.v <= 8:
            s1 = dbl(lit("1.13") / (lit("0.13") * (r * r) + 1))
        else:
            s1 = dbl(r / (lit("3.58") * (r * r) - lit("35.2") * r + 120))
        c.append(float(dbl(Cm * s1).v))
    named = dict(vm=vm, fe=fe, m=m, n=n, d=d, Cm=Cm, Xm=Xm)
    return {k: float(v.v) for k, v in named.items()}, c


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
    except (Fault, ZeroDivisionError) as e:
        print("Tv", Tv, "fails:", e if isinstance(e, Fault) else "Floating point division by zero")
