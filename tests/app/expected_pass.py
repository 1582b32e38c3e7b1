#!/usr/bin/env python3
"""Independent figures of the typical pass through every window, for acceptance_test.cpp.

The emission totals come from tests/emissions/expected_figures.py (the full pass with the
presets of data/tivro.ini). From them on, every formula is evaluated with mpmath at 60
digits and rounded once to double where the program stores a double; the rounding to
1/1000 or 1/10000 and the number text follow the store's rules on that double. Any value
whose rounding lies close to a half is flagged, since the order of the program's own
operations could then decide it.
"""
import math
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
from number_text import text  # noqa: E402

from mpmath import mp, mpf, sqrt, exp, log, pi

mp.dps = 60

# A cube root is e^((1/3) * ln x) like every other power, 1/3 being the nearest extended.
with mp.workprec(64):
    THIRD = mpf(1) / 3


def cbrt(x):
    return exp(THIRD * log(x))

STORE = pathlib.Path(__file__).resolve().parents[2] / "data" / "ridazoVI.ini"
NAMES = ["пыль гипсовая", "оксид углерода", "оксид азота", "пыль металлическая",
         "пыль древесная", "пыль цемента", "абразивно-металлическая пыль", "углеводороды"]
SEC = ["0,623", "0,062", "0,011", "0,079", "0,063", "0,042", "0,002", "0,662"]
GOD = ["3,904", "0,402", "0,071", "0,143", "0,113", "0,12", "0,003", "0,142"]


def section(name):
    text = STORE.read_bytes().decode("cp1251")
    body = re.search(r"\[" + name + r"\]\r?\n(.*?)(?:\r?\n\r?\n|\Z)", text, re.S).group(1)
    return [line.split("=", 1)[1] for line in body.splitlines()]


def number(t):
    return float(t.replace(",", "."))


def round_scaled(n, x, what):
    whole = math.trunc(x)
    b = (x - whole) * n
    c = b - math.trunc(b)
    if abs(abs(c) - 0.5) < 1e-6:
        print("NEAR A HALF:", what, repr(x))
    d = float(math.trunc(b))
    if c >= 0.5:
        d += 1
    if c <= -0.5:
        d -= 1
    return float(mpf(whole) + mpf(d) / n)


def D(v):
    """A value the program keeps: the high-precision figure rounded to double."""
    return mpf(float(v))


def dispersion(M, Tv=20, eta=1):
    # Every named value is a double; the arithmetic inside each formula is carried at
    # high precision, standing in for the extended intermediates of the program.
    H, D0, w0, Tg, A, F = 10, mpf("0.5"), 4, 100, 200, 1
    V1 = D(pi * D0 * D0 * w0 / 4)
    dT = D(Tg - Tv)
    f = D(1000 * w0 * w0 * D0 / (H * H * dT))
    vm = D(mpf("0.65") * cbrt(V1 * dT / H))
    vm1 = D(mpf("1.3") * w0 * D0 / H)
    fe = D(800 * vm1 ** 3)
    f1 = fe if fe < f < 100 else f
    assert f < 100
    m = D(1 / (mpf("0.67") + mpf("0.1") * sqrt(f1) + mpf("0.34") * cbrt(f1)))
    assert mpf("0.5") <= vm < 2
    n = D(mpf("0.532") * vm ** 2 - mpf("2.13") * vm + mpf("3.13"))
    d = D(mpf("4.95") * vm * (1 + mpf("0.28") * cbrt(f)))
    Cm = D(A * mpf(M) * F * m * n * eta / (H * H * cbrt(V1 * dT)))
    Xm = D((5 - F) * d * H / 4)
    profile = []
    for i in (1, 100):
        x = D(50 * i)
        r = D(x / Xm)
        s1 = D(3 * r ** 4 - 8 * r ** 3 + 6 * r ** 2 if r <= 1 else (
            mpf("1.13") / (mpf("0.13") * r ** 2 + 1) if r <= 8 else r / (mpf("3.58") * r ** 2 - mpf("35.2") * r + 120)))
        profile.append((x, float(Cm * s1)))
    return float(Cm), float(Xm), profile


# The class factors are doubles in the program.
CLASS = {1: (mpf(7.5), mpf(2.4)), 2: (mpf(6), mpf(1.31)), 3: (mpf(4.5), mpf(1)), 4: (mpf(3), mpf(0.86))}

pdk_text, a_text, kp_text = section("PDK"), section("a"), section("kp")
print("hazard category")
kop_total = 0.0
m_total = 0.0
kop_store = []
for i in range(8):
    M, pdk, a = number(GOD[i]), number(pdk_text[i]), number(a_text[i])
    kop = float(exp(mpf(a) * log(mpf(M) / mpf(pdk))))
    kop_total += kop
    m_total += M
    kop_store.append(text(round_scaled(10000, kop, "kop %d" % (i + 1))))
    print(" ", i + 1, "M", text(round_scaled(10000, M, "M")), "kop", kop_store[-1])
print("  totals", text(round_scaled(10000, m_total, "M total")),
      text(round_scaled(10000, kop_total, "kop total")), "unrounded", kop_total)

print("concentration")
kon_store = []
for i in range(8):
    Cm, Xm, profile = dispersion(number(GOD[i]))
    kon_store.append(text(round_scaled(1000, Cm, "Cm %d" % (i + 1))))
    print(" ", i + 1, "Cm", kon_store[-1], "Xm", text(round_scaled(1000, Xm, "Xm")),
          "first", "x=%s c=%s" % (text(profile[0][0]), text(profile[0][1])),
          "last", "x=%s c=%s" % (text(profile[1][0]), text(profile[1][1])))

print("risk")
risk_store = []
for i in range(8):
    c = int(kp_text[i])
    K, b = CLASS[c]
    C, pdk = number(kon_store[i]), number(pdk_text[i])
    x = mpf(C) / (mpf(pdk) * K)
    Z = exp(b * log(x))
    R = float(1 - exp(log(mpf("0.84")) * Z * 70))
    risk_store.append(text(round_scaled(1000, R, "risk %d" % (i + 1))))
    print(" ", i + 1, "K", text(float(K)), "b", text(float(b)),
          "grid", text(round_scaled(10000, R, "risk grid")), "store", risk_store[-1], "R", repr(R))

print("summary totals")
for name, column in (("Sec", SEC), ("God", GOD), ("kop", kop_store), ("risk", risk_store)):
    total = 0.0
    for t in column:
        total += number(t)
    print(" ", name, text(total))
