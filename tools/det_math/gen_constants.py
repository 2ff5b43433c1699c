#!/usr/bin/env python3
"""Prints the constants of src/core/det_math.cpp, computed with 1600-bit
arithmetic (mpmath): the split pi/2 and ln 2, pi's multiples, atan(i/8) and
the bits of 2/pi. Run it to check them; the file holds its output."""
from mpmath import mp, mpf, pi, atan, log, floor

mp.prec = 1600


def split(x, parts):
    out = []
    for _ in range(parts):
        d = float(x)
        out.append(d)
        x -= mpf(d)
    return out


def head_bits(x, bits):
    """x rounded to `bits` significant bits."""
    e = int(floor(log(abs(x), 2)))
    q = mpf(2) ** (e - bits + 1)
    return float(floor(x / q + mpf(0.5)) * q)


def show(name, values):
    print(name, " ".join(float(v).hex() for v in values))


pio2 = pi / 2
c1 = head_bits(pio2, 33)
show("pi/2 = c1 (33 bits) + d2 + d3:", [c1] + split(pio2 - mpf(c1), 2))
show("pi/2:", split(pio2, 2))
show("pi:", split(pi, 2))
show("pi/4:", split(pi / 4, 2))
show("3pi/4:", split(3 * pi / 4, 2))
show("2/pi:", [2 / pi])
for i in range(1, 9):
    show("atan(%d/8):" % i, split(atan(mpf(i) / 8), 2))
ln2 = log(2)
l1 = head_bits(ln2, 32)
show("ln 2 = c1 (32 bits) + d2 + d3:", [l1] + split(ln2 - mpf(l1), 2))
show("ln 2:", split(ln2, 2))
show("1/ln 2:", [1 / ln2])
t = 2 / pi
words = []
for _ in range(20):
    t *= mpf(2) ** 64
    w = int(floor(t))
    words.append(w)
    t -= w
print("2/pi bits:", ", ".join("0x%016xull" % w for w in words))
