"""What the scripts that work out expected figures share, apart from the program: its
number text, the store's rounding, the arithmetics they work in, and the method's
formulas (one hot source's V1, ΔT, f, vm, v'm, fe, m, n, d, Cm, Xm and um; the map's r,
p, s1 and s2 and its scan over the winds), each written once.

A formula is worked in one of three arithmetics, handed to it as `a`:
- EXTENDED: every operation rounded to extended precision (64-bit mantissa, to nearest,
  ties to even) in the order the formula is written, decimal constants the nearest
  extended values, the logarithm and the exponential the extended values nearest the
  exact ones, every named value kept as a double: the program's own arithmetic, to the
  last bit. Its values are `Ext`.
- KEPT: mpmath at the script's own precision (mp.dps), every named value rounded once
  to double, as the program keeps it.
- EXACT: mpmath at the script's own precision, nothing rounded: the method's text.
EXTENDED and KEPT take a cube root as e^((1/3) ln x) with 1/3 the nearest extended, as
the program takes every power; EXACT takes the true cube root.
"""
import math

from mpmath import mp, mpf, cbrt, cos, exp, log, pi, sin, sqrt

# Bits that hold a sum, product or quotient of two extended values exactly, or so
# nearly that rounding it to 64 bits gives the nearest extended value.
_WIDE = 300


def _rounded(v, bits):
    with mp.workprec(bits):
        return +v


class Fault(Exception):
    """A floating-point fault, with the program's message."""


class Ext:
    """An extended value; every operation on it is rounded to extended."""

    __slots__ = ("v",)

    def __init__(self, v):
        with mp.workprec(_WIDE):
            self.v = _rounded(mpf(v), 64)

    @staticmethod
    def of(v):
        return v if isinstance(v, Ext) else Ext(v)

    def _wide(self, other, op):
        with mp.workprec(_WIDE):
            return Ext(op(self.v, Ext.of(other).v))

    def __add__(self, o):
        return self._wide(o, lambda a, b: a + b)

    def __radd__(self, o):
        return self._wide(o, lambda a, b: b + a)

    def __sub__(self, o):
        return self._wide(o, lambda a, b: a - b)

    def __rsub__(self, o):
        return self._wide(o, lambda a, b: b - a)

    def __mul__(self, o):
        return self._wide(o, lambda a, b: a * b)

    def __rmul__(self, o):
        return self._wide(o, lambda a, b: b * a)

    def __truediv__(self, o):
        return self._divided(Ext.of(o))

    def __rtruediv__(self, o):
        return Ext.of(o)._divided(self)

    def _divided(self, o):
        if o.v == 0:
            raise Fault("Invalid floating point operation" if self.v == 0 else
                        "Floating point division by zero")
        return self._wide(o, lambda a, b: a / b)

    def __pow__(self, n):
        """A whole power as the program writes it: x * x * ... * x, from the left."""
        out = self
        for _ in range(n - 1):
            out = out * self
        return out

    def __lt__(self, o):
        return self.v < Ext.of(o).v

    def __le__(self, o):
        return self.v <= Ext.of(o).v

    def __gt__(self, o):
        return self.v > Ext.of(o).v

    def __ge__(self, o):
        return self.v >= Ext.of(o).v

    def __eq__(self, o):
        return self.v == Ext.of(o).v

    __hash__ = None

    def __float__(self):
        return float(self.v)


def lit(decimal):
    """A decimal constant as the nearest extended value."""
    with mp.workprec(64):
        return Ext(mpf(decimal))


def ln(x):
    if x.v <= 0:
        raise Fault("Floating point division by zero" if x.v == 0 else
                    "Invalid floating point operation")
    with mp.workprec(_WIDE):
        return Ext(log(x.v))


def ex(x):
    with mp.workprec(_WIDE):
        return Ext(exp(x.v))


def root2(x):
    if x.v < 0:
        raise Fault("Invalid floating point operation")
    with mp.workprec(_WIDE):
        return Ext(sqrt(x.v))


with mp.workprec(64):
    THIRD = mpf(1) / 3  # the extended value nearest 1/3


def root3(x):
    return ex(THIRD * ln(x))


def dbl(x):
    """An extended value kept as a double."""
    return Ext(_rounded(x.v, 53))


def kept(v):
    """A high-precision value kept as a double."""
    return mpf(float(v))


class _Arithmetic:
    """num: a decimal constant; keep: a named value as it is kept; sqrt, cbrt, pi."""

    def __init__(self, num, keep, sqrt, cbrt, pi):
        self.num, self.keep, self.sqrt, self.cbrt, self.pi = num, keep, sqrt, cbrt, pi


EXTENDED = _Arithmetic(lit, dbl, root2, root3, Ext(pi))
KEPT = _Arithmetic(mpf, kept, sqrt, lambda x: exp(THIRD * log(x)), pi)
EXACT = _Arithmetic(mpf, lambda v: v, sqrt, cbrt, pi)


def single_source(a, H, D, w0, Tg, M, Tv, A, F, eta):
    """The named values of one hot source, each kept as `a` keeps a named value:
    V1, dT, f, vm, vm1 (v'm), fe, m, n, d, Cm and Xm, in the order they are worked."""
    k, c = a.keep, a.num
    V1 = k(a.pi * D * D * w0 / 4)
    dT = k(Tg - Tv)
    f = k(1000 * w0 * w0 * D / (H * H * dT))
    vm = k(c("0.65") * a.cbrt(V1 * dT / H))
    vm1 = k(c("1.3") * w0 * D / H)
    fe = k(800 * vm1 ** 3)
    f1 = fe if fe < f < 100 else f
    if f < 100:
        m = k(1 / (c("0.67") + c("0.1") * a.sqrt(f1) + c("0.34") * a.cbrt(f1)))
    else:
        m = k(c("1.47") / a.cbrt(f1))
    if vm >= 2:
        n = c("1")
    elif vm >= c("0.5"):
        n = k(c("0.532") * vm ** 2 - c("2.13") * vm + c("3.13"))
    else:
        n = k(c("4.4") * vm)
    if f < 100:
        if vm <= c("0.5"):
            d = k(c("2.48") * (1 + c("0.28") * a.cbrt(fe)))
        elif vm <= 2:
            d = k(c("4.95") * vm * (1 + c("0.28") * a.cbrt(f)))
        else:
            d = k(7 * a.sqrt(vm) * (1 + c("0.28") * a.cbrt(f)))
    elif vm1 <= c("0.5"):
        d = k(c("5.7"))
    elif vm1 <= 2:
        d = k(c("11.4") * vm1)
    else:
        d = k(16 * a.sqrt(vm1))
    Cm = k(A * M * F * m * n * eta / (H * H * a.cbrt(V1 * dT)))
    Xm = k((5 - F) * d * H / 4)
    return dict(V1=V1, dT=dT, f=f, vm=vm, vm1=vm1, fe=fe, m=m, n=n, d=d, Cm=Cm, Xm=Xm)


def dangerous_speed(f, vm, vm1):
    """um, worked without rounding from the values f, vm and v'm."""
    if f < 100:
        return mpf("0.5") if vm <= mpf("0.5") else vm if vm <= 2 else vm * (1 + mpf("0.12") * sqrt(f))
    return mpf("0.5") if vm1 <= mpf("0.5") else vm1 if vm1 <= 2 else mpf("2.2") * vm1


def s1(t, F, a=EXACT):
    """The factor along the axis at t = x / Xm."""
    c = a.num
    if t <= 1:
        return 3 * t ** 4 - 8 * t ** 3 + 6 * t ** 2
    if t <= 8:
        return c("1.13") / (c("0.13") * t ** 2 + 1)
    if F <= c("1.5"):
        return t / (c("3.58") * t ** 2 - c("35.2") * t + 120)
    return 1 / (c("0.1") * t ** 2 + c("2.47") * t - c("17.8"))


def r_of(k):
    """Cmu / Cm at k = u / um."""
    if k <= 1:
        return mpf("0.67") * k + mpf("1.67") * k ** 2 - mpf("1.34") * k ** 3
    return 3 * k / (2 * k ** 2 - k + 2)


def p_of(k):
    """Xmu / Xm at k = u / um."""
    if k <= mpf("0.25"):
        return mpf(3)
    if k <= 1:
        return mpf("8.43") * (1 - k) ** 5 + 1
    return mpf("0.32") * k + mpf("0.68")


def s2(u, x, y):
    """The factor across the wind at y of a point x down it."""
    ty = (u if u <= 5 else 5) * y ** 2 / x ** 2
    return 1 / (1 + 5 * ty + mpf("12.8") * ty ** 2 + 17 * ty ** 3 + mpf("45.1") * ty ** 4) ** 2


def wind_from(degrees):
    """The way a wind from `degrees` (clockwise from north) blows, as (east, north)."""
    t = mpf(str(degrees)) * pi / 180
    return -sin(t), -cos(t)


def contribution(p, u, e, node, F):
    """The concentration of plume p (X, Y, Cm, Xm, um) at node under the wind
    blowing along e at u m/s."""
    (ex_, ey), (nx, ny) = e, node
    dx, dy = nx - p["X"], ny - p["Y"]
    x = dx * ex_ + dy * ey
    if x <= 0:
        return mpf(0)
    y = abs(dy * ex_ - dx * ey)
    k = u / p["um"]
    Cmu, Xmu = r_of(k) * p["Cm"], p_of(k) * p["Xm"]
    return Cmu * s1(x / Xmu, F) * s2(u, x, y)


def scanned_speeds(plumes, fixed, ustar):
    """A fixed speed, or the half metres up to u* and each plume's dangerous speed."""
    if fixed is not None:
        return [mpf(str(fixed))]
    ustar = mpf(str(ustar))
    out = {mpf(i) / 2 for i in range(1, int(2 * ustar) + 1)}
    out |= {min(max(p["um"], mpf("0.5")), ustar) for p in plumes}
    return sorted(out)


def map_value(plumes, F, node, direction=None, speed=None, ustar=7):
    """The largest sum over the plumes at node: over one wind direction, or over
    0, 1, ..., 359 degrees and the way from each plume straight to the node."""
    nx, ny = node = tuple(mpf(v) for v in node)
    if direction is not None:
        winds = [wind_from(direction)]
    else:
        winds = [wind_from(deg) for deg in range(360)]
        for p in plumes:
            dx, dy = nx - p["X"], ny - p["Y"]
            R = sqrt(dx ** 2 + dy ** 2)
            if R:
                winds.append((dx / R, dy / R))
    best = mpf(0)
    for u in scanned_speeds(plumes, speed, ustar):
        for e in winds:
            best = max(best, sum(contribution(p, u, e, node, F) for p in plumes))
    return best


def round_scaled(n, x, what=None):
    """The store's rounding of the double x to 1/n, halves away from zero; with `what`,
    says so when the fraction lies close to a half, where the order of the program's
    own operations could decide it."""
    x = float(x)
    whole = math.trunc(x)
    b = (x - whole) * n
    c = b - math.trunc(b)
    if what is not None and abs(abs(c) - 0.5) < 1e-6:
        print("NEAR A HALF:", what, repr(x))
    d = float(math.trunc(b))
    if c >= 0.5:
        d += 1
    if c <= -0.5:
        d -= 1
    return float(dbl(Ext(whole) + Ext(d) / n))


def text(v):
    """The program's number text: 15 significant digits, a decimal comma, trailing
    zeros dropped, fixed notation from 0.0001 to below 10^15 and scientific otherwise."""
    v = float(v)
    if v == 0:
        return "0"
    mant, ex_ = ("%.14e" % abs(v)).split("e")
    digits = mant.replace(".", "").rstrip("0") or "0"
    e = int(ex_) + 1
    if -3 <= e <= 15:
        if e <= 0:
            out = "0," + "0" * (-e) + digits
        elif len(digits) <= e:
            out = digits + "0" * (e - len(digits))
        else:
            out = digits[:e] + "," + digits[e:]
    else:
        out = digits[0] + ("," + digits[1:] if len(digits) > 1 else "") + "E" + str(e - 1)
    return ("-" if v < 0 else "") + out
