#!/usr/bin/env python3
"""Independent figures of the typical pass through every window, for acceptance_test.cpp.

The emission totals come from tests/emissions/expected_figures.py (the full pass with the
presets of data/tivro.ini). From them on, every formula is evaluated with mpmath at 60
digits and rounded once to double where the program stores a double (the arithmetic
KEPT of tests/support/formulas.py, which writes the formulas out); the rounding to
1/1000 or 1/10000 and the number text follow the store's rules on that double. Any value
whose rounding lies close to a half is flagged, since the order of the program's own
operations could then decide it.
"""
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
from formulas import KEPT, kept, round_scaled, s1, single_source, text  # noqa: E402

from mpmath import mp, mpf, exp, log  # noqa: E402

mp.dps = 60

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


def dispersion(M, Tv=20, eta=1):
    # Every named value is a double; the arithmetic inside each formula is carried at
    # high precision, standing in for the extended intermediates of the program.
    v = single_source(KEPT, 10, mpf("0.5"), 4, 100, mpf(M), Tv, 200, 1, eta)
    profile = []
    for i in (1, 100):
        x = kept(50 * i)
        r = kept(x / v["Xm"])
        profile.append((x, float(v["Cm"] * kept(s1(r, 1)))))
    return float(v["Cm"]), float(v["Xm"]), profile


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
