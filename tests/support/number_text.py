"""The program's number text, for the scripts that work out expected figures: 15
significant digits, a decimal comma, trailing zeros dropped, fixed notation from
0.0001 to below 10^15 and scientific otherwise."""


def text(v):
    v = float(v)
    if v == 0:
        return "0"
    mant, ex = ("%.14e" % abs(v)).split("e")
    digits = mant.replace(".", "").rstrip("0") or "0"
    e = int(ex) + 1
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
