#!/usr/bin/env python3
"""Independent figures for the emission tests.

Every operation is rounded to a 64-bit mantissa, as an extended intermediate is, and
stored values to double (the extended values of tests/support/formulas.py). Prints, per source,
the number texts shown and the totals, for the inputs given in CASES, and the
sixteen store entries of a full pass with the presets of data/tivro.ini.
"""
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
from formulas import Ext, dbl, lit as E, round_scaled, text  # noqa: E402


def add(a, b):         # total + value in extended, stored as double
    return dbl(a + b)


def m(a, b): return Ext.of(a) * b
def d(a, b): return Ext.of(a) / b
def s(a, b): return Ext.of(a) - b


def compute(n, I, st):
    """st: dict with S, A, sec[1..8], ann[1..8]; returns shown list (4)."""
    i1, i2, i3, i4, i5 = (Ext(float(x)) for x in I[:5])
    sh = [None] * 4
    sec, ann = st["sec"], st["ann"]

    def pair():
        sh[0], sh[1] = st["S"], st["A"]

    def settot(p):
        sec[p], ann[p] = st["S"], st["A"]

    def addtot(p):
        sec[p] = add(sec[p], st["S"])
        ann[p] = add(ann[p], st["A"])

    if n == 1:
        st["S"] = dbl(m(i1, i2)); st["A"] = dbl(d(m(m(st["S"], i3), 3600), 1000000)); pair(); settot(1)
    elif n == 2:
        st["S"] = i1; st["A"] = dbl(d(m(m(st["S"], i2), 3600), 1000000)); pair(); addtot(1)
    elif n == 3:
        st["S"] = dbl(m(m(i2, i3), s(1, d(i4, 100)))); st["A"] = dbl(d(m(m(st["S"], i1), 3600), 1000000)); pair(); addtot(1)
    elif n in (4, 5, 8):
        st["S"] = dbl(d(m(m(i1, i2), s(1, d(i3, 100))), 3600))
        st["A"] = dbl(d(m(m(m(i1, i2), s(1, d(i3, 100))), i4), 1000000)); pair(); addtot(1)
    elif n == 6:
        st["S"] = dbl(d(m(m(m(i1, i2), i3), i4), 3600))
        st["A"] = dbl(d(m(m(m(m(i1, i2), i3), i4), i5), 1000000)); pair(); addtot(1)
    elif n == 7:
        st["S"] = i2; st["A"] = dbl(d(m(m(i1, i2), 3600), 1000000)); pair(); settot(2)
        st["S"] = i3; st["A"] = dbl(d(m(m(i1, i3), 3600), 1000000)); sh[2], sh[3] = st["S"], st["A"]; addtot(3)
    elif n == 9:
        st["S"] = dbl(m(i1, i2)); st["A"] = dbl(d(m(m(m(i1, i2), i3), 3600), 1000000)); pair(); addtot(1)
    elif n == 10:
        st["S"] = dbl(d(m(m(i1, i2), E("0.02")), 3600)); st["A"] = dbl(d(m(m(st["S"], i3), 3600), 1000000)); pair(); addtot(1)
    elif n == 11:
        st["S"] = dbl(d(m(i1, i2), 3600)); st["A"] = dbl(d(m(m(st["S"], i1), i3), 1000000)); pair(); addtot(1)
    elif n == 12:
        st["S"] = dbl(m(i1, i2)); st["A"] = dbl(d(m(m(m(st["S"], i1), i3), 3600), 1000000)); pair(); addtot(1)
    elif n in (13, 14):
        if n == 13:
            machines = [
                (0.016473, d(m(m(m(m(s(1, i2), i1), E("0.0097")), i3), 3600), 1000000)),
                (0.023, d(m(m(s(1, d(i2, 2)), E("0.11")), i3), 1000)),
                (0.026, d(m(m(m(s(1, i2), E("0.892")), E("2.13")), i3), 10000)),
                (0.0134, d(m(m(s(1, i2), E("0.965")), i3), 10000)),
            ]
            p = 4
        else:
            machines = [(sv, d(m(m(m(s(1, i2), m(E(k), i1)), i3), 3600), 1000000))
                        for sv, k in ((0.00069, "0.023"), (0.0409, "1.363"), (0.0047, "0.156"), (0.01647, "0.549"))]
            p = 5
        for j, (sv, a) in enumerate(machines):
            st["S"] = Ext(sv); st["A"] = dbl(a); sh[j] = st["A"]
            settot(p) if j == 0 else addtot(p)
    elif n == 15:
        st["A"] = dbl(m(m(E("0.03"), i2), i3)); st["S"] = dbl(d(m(st["A"], 1000000), m(i1, 3600))); pair(); settot(6)
    elif n == 16:
        st["A"] = dbl(d(m(m(i1, i2), s(1, i3)), 1000)); st["S"] = dbl(d(m(st["A"], 1000000), m(i1, 3600))); pair(); settot(7)
    elif n == 17:
        st["S"] = dbl(d(m(E("0.04"), i1), 40)); sh[0] = st["S"]; sec[8] = st["S"]
        st["S"] = dbl(d(m(E("0.04"), i2), 40)); sh[1] = st["S"]; sec[8] = add(sec[8], st["S"])
        st["A"] = dbl(d(m(m(E("0.2"), i3), 3600), 1000000)); sh[2] = st["A"]; ann[8] = st["A"]
        st["A"] = dbl(d(m(m(E("0.0018"), i4), 3600), 1000000)); sh[3] = st["A"]; ann[8] = add(ann[8], st["A"])
    elif n == 18:
        st["S"] = Ext(0.07883333333333334); st["A"] = Ext(0.032397260273972606); pair(); addtot(8)
    return sh


# Formula table: inputs (In1..In5) per source; totals before are 0.5 g/s and 1.25 t/year.
CASES = {
    1: ["0.185", "1.85", "2000", "1", "1"],
    2: ["0.035", "4000", "7", "7", "7"],
    3: ["1500", "0.08", "5", "85", "1"],
    4: ["20", "5", "70", "1500", "1"],
    5: ["40", "5", "80", "1500", "1"],
    6: ["30", "8", "0.6", "1.2", "800"],
    7: ["1800", "0.5", "0.011", "1", "1"],
    8: ["900", "3", "98", "1500", "1"],
    9: ["0.02", "1.2", "1500", "1", "1"],
    10: ["2", "500", "1000", "123", "1"],
    11: ["2", "90", "600", "1", "1"],
    12: ["2", "0.012", "800", "1", "1"],
    13: ["5.5", "0.2", "500", "1", "1"],
    14: ["0.8", "0.85", "500", "1", "1"],
    15: ["800", "200", "0.02", "1", "1"],
    16: ["400", "0.036", "0.8", "1", "1"],
    17: ["580", "3.14", "150", "300", "1"],
    18: ["25", "120", "1", "1", "1"],
}


# Inputs where extended intermediates give another double than plain double
# arithmetic would, and where a source has decimal constants, another double than
# those constants held as doubles would; totals before are 0.1 g/s and 0.7 t/year.
AWKWARD = [
    (1, ["0.043", "0.051", "1.085", "4.112", "0.035"]),
    (2, ["4.465", "50.6", "1.259", "51.3", "55.9"]),
    (3, ["0.076", "6.060", "10.5", "0.091", "3.985"]),
    (4, ["0.042", "0.086", "43.9", "0.083", "8.788"]),
    (5, ["5.191", "8.626", "0.092", "82.1", "7.883"]),
    (6, ["8.972", "5.312", "0.069", "3.182", "9.8"]),
    (7, ["80.8", "9.546", "72.1", "9.021", "0.055"]),
    (8, ["88.8", "16.4", "4.2", "0.057", "68.6"]),
    (9, ["0.028", "0.017", "0.032", "0.357", "0.038"]),
    (10, ["2.16", "83.8", "55.6", "64.2", "18.6"]),
    (11, ["0.056", "72.7", "0.054", "0.872", "0.083"]),
    (12, ["0.033", "0.042", "3.735", "6.329", "0.018"]),
    (13, ["82", "0.0598", "88.4", "12.9", "40.3"]),
    (14, ["13.3", "0.07", "5.101", "0.081", "12.5"]),
    (15, ["3.6", "2.75", "46.5", "31.9", "38"]),
    (16, ["0.072", "0.137", "0.61", "7.612", "2.256"]),
    (17, ["24.1", "95.9", "16.9", "61.5", "3.18"]),
    # Where another order of the same operations, or 3600 / 1000000 taken as one
    # factor, or the annual value taken from the stored second value, would give
    # another double.
    (1, ["56.79", "98.05", "93.67", "35.75", "3.447"]),
    (2, ["60.84", "58.31", "1.106", "41.07", "85.47"]),
    (3, ["77.17", "58.27", "41.66", "39.82", "23.02"]),
    (3, ["64.33", "94.09", "58.48", "12.93", "77.62"]),
    (6, ["56.27", "72.59", "84.03", "44.1", "58.81"]),
    (7, ["2.102", "1.314", "0.0445", "66.96", "84.06"]),
    (7, ["61.76", "5.295", "55.65", "24.19", "64.82"]),
    (8, ["20.27", "86.5", "83.33", "87.03", "57.11"]),
    (9, ["49.48", "38.92", "39.76", "73.09", "22.54"]),
    (10, ["39.05", "54.27", "87.23", "83.9", "60.68"]),
    (11, ["8.606", "78.49", "49.74", "72.83", "91.88"]),
    (12, ["64.51", "84.55", "44.87", "24.91", "16.94"]),
]


def fresh(v_sec=0, v_ann=0):
    return {"S": Ext(0), "A": Ext(0), "sec": {p: Ext(v_sec) for p in range(1, 9)},
            "ann": {p: Ext(v_ann) for p in range(1, 9)}}


def main():
    print("formula table (totals before: 0,5 and 1,25)")
    for n, I in CASES.items():
        st = fresh(0.5, 1.25)
        sh = compute(n, I, st)
        print(n, [text(v) if v is not None else None for v in sh], "S", text(st["S"]), "A", text(st["A"]))
        print("   sec", [text(st["sec"][p]) for p in range(1, 9)])
        print("   ann", [text(st["ann"][p]) for p in range(1, 9)])

    print("awkward inputs, exact doubles (totals before: 0.1 and 0.7)")
    seen = {}
    for n, I in AWKWARD:
        seen[n] = seen.get(n, 0) + 1
        name = f"source{n}" + ("" if seen[n] == 1 else "bcd"[seen[n] - 2])
        st = fresh(0.1, 0.7)
        sh = compute(n, I, st)
        shown = ", ".join(repr(float(v)) if v is not None else "kNone" for v in sh)
        sec = ", ".join(repr(float(st["sec"][p])) for p in range(1, 9))
        ann = ", ".join(repr(float(st["ann"][p])) for p in range(1, 9))
        print(f'  {{"{name}", {n - 1}, {{{", ".join(I)}}}, {{{shown}}},\n   {{{sec}}},\n   {{{ann}}}}},')

    ini = (pathlib.Path(__file__).resolve().parents[2] / "data" / "tivro.ini").read_bytes().decode("cp1251")
    presets = {}
    section = None
    for line in ini.split("\r\n"):
        mm = re.match(r"\[(\d+)\]", line)
        if mm:
            section = int(mm.group(1)) + 1
            presets[section] = {}
        elif "-2=" in line:
            k, v = line.split("=", 1)
            presets[section][int(k.split("-")[0])] = v
    boxes = ["0.185", "1.85", "2000", "1", "1"]
    st = fresh()
    print("full pass with the presets")
    for n in range(1, 19):
        if n > 1:
            for k, v in presets[n].items():
                boxes[k - 1] = v.replace(",", ".")
        sh = compute(n, boxes, st)
        print(n, [text(v) if v is not None else None for v in sh])
    for p in range(1, 9):
        print("Sec", p, text(round_scaled(1000, st["sec"][p])), "God", p, text(round_scaled(1000, st["ann"][p])),
              "  (", text(st["sec"][p]), text(st["ann"][p]), ")")


if __name__ == "__main__":
    main()
