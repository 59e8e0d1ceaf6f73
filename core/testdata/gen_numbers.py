"""Fixtures for the number writers and readers, produced by Python's own conversions.

numbers_integers.txt  kind radix value text   (kind s = signed 64-bit, u = unsigned 64-bit;
                                               text in upper-case digits)
numbers_grouped.txt   value text               (format(value, ','))
numbers_shortest.txt  bits text                (bits of a double as 16 hex digits; text =
                                               repr's shortest digits in positional form, or
                                               the exact integer for whole numbers)
numbers_parse.txt     text bits                (a decimal text and float(text)'s bits)
"""
import random
import struct
import sys
from decimal import Decimal
from pathlib import Path

DIGITS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"


def to_radix(value, radix):
    if value == 0:
        return "0"
    negative = value < 0
    value = abs(value)
    out = []
    while value:
        value, digit = divmod(value, radix)
        out.append(DIGITS[digit])
    return ("-" if negative else "") + "".join(reversed(out))


def bits_of(x):
    return "%016X" % struct.unpack("<Q", struct.pack("<d", x))[0]


def positional(x):
    # Whole numbers are written with their exact integer value; fractions with repr's
    # shortest digits.
    if x == int(x):
        return str(int(x))
    text = format(Decimal(repr(x)), "f")
    if "." in text:
        text = text.rstrip("0").rstrip(".")
    if text == "-0":
        text = "0"
    return text


def random_double(rng):
    kind = rng.randrange(4)
    if kind == 0:  # any bit pattern that is finite
        while True:
            x = struct.unpack("<d", struct.pack("<Q", rng.getrandbits(64)))[0]
            if x == x and abs(x) != float("inf"):
                return x
    if kind == 1:  # everyday magnitudes
        return rng.uniform(-1e6, 1e6)
    if kind == 2:  # short decimals, the common case in settings and XML
        return round(rng.uniform(-1000, 1000), rng.randrange(1, 6))
    return rng.uniform(0, 1) * 10.0 ** rng.randrange(-30, 30)


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    rng = random.Random(20240506)

    lines = []
    edges = [0, 1, -1, 2**63 - 1, -(2**63), 2**31, -(2**31)]
    for radix in range(2, 37):
        values = edges + [rng.randrange(-(2**63), 2**63) for _ in range(40)]
        values += [rng.randrange(-(10**rng.randrange(1, 18)), 10**rng.randrange(1, 18)) for _ in range(20)]
        for v in values:
            lines.append("s %d %d %s" % (radix, v, to_radix(v, radix)))
    for radix in range(2, 17):
        values = [0, 1, 2**64 - 1, 2**63] + [rng.randrange(0, 2**64) for _ in range(40)]
        for v in values:
            lines.append("u %d %d %s" % (radix, v, to_radix(v, radix)))
    (out / "numbers_integers.txt").write_text("\n".join(lines) + "\n", encoding="utf-8")

    lines = []
    for _ in range(500):
        v = rng.randrange(-(10 ** rng.randrange(1, 19)), 10 ** rng.randrange(1, 19))
        lines.append("%d %s" % (v, format(v, ",")))
    (out / "numbers_grouped.txt").write_text("\n".join(lines) + "\n", encoding="utf-8")

    lines = []
    specials = [0.1, 1.1, 0.3, 0.1 + 0.2, 1e-7, 123456.789, 2.0**53 + 2, 1e22, 1e23,
                9.223372036854776e18, 1.7976931348623157e308, 5e-324, 2.2250738585072014e-308,
                -0.000123, 4.35, 0.7, 100.25, 1 / 3]
    for x in specials + [random_double(rng) for _ in range(5000)]:
        lines.append("%s %s" % (bits_of(x), positional(x)))
    (out / "numbers_shortest.txt").write_text("\n".join(lines) + "\n", encoding="utf-8")

    lines = []
    for _ in range(3000):
        digits = "".join(rng.choice("0123456789") for _ in range(rng.randrange(1, 30)))
        point = rng.randrange(0, len(digits) + 1)
        text = digits[:point] + ("." + digits[point:] if point < len(digits) else "")
        if rng.randrange(3) == 0:
            text += "e%d" % rng.randrange(-330, 310)
        if rng.randrange(4) == 0:
            text = "-" + text
        if text.startswith(".") or text.startswith("-."):
            text = text.replace(".", "0.", 1)
        lines.append("%s %s" % (text, bits_of(float(text))))
    # Halfway cases and long inputs where only exact reading rounds right.
    for text in ["9007199254740993", "9007199254740993.0000000000000000001",
                 "2.2250738585072011e-308", "0.1000000000000000055511151231257827021181583404541015625",
                 "1" + "0" * 400, "0." + "0" * 340 + "1", "17976931348623157" + "0" * 292,
                 "4.9406564584124654e-324", "2.4703282292062328e-324"]:
        lines.append("%s %s" % (text, bits_of(float(text))))
    (out / "numbers_parse.txt").write_text("\n".join(lines) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
