"""Fixtures for the date texts, produced by Python's own calendar and formatters.

dates_instants.txt   one instant per line, fields separated by tabs:
    unix_seconds  iso  rfc1123  year  month  day  hour  minute  second  weekday  yday  date_iso
  iso       datetime.isoformat() of the naive UTC instant (YYYY-MM-DDTHH:MM:SS)
  rfc1123   email.utils.formatdate(unix_seconds, usegmt=True) (day of month in two digits)
  weekday   1-7 with 1 = Sunday
  yday      day of the year, 1-366
  date_iso  date.isoformat() of the instant's day (YYYY-MM-DD)

The table spans years 1 to 9999: fixed instants at month, year and century edges (leap
days, the last day of a 400-year cycle, 1899-12-29 and 1899-12-31 around the day that
means "not set"), plus seeded random instants over the whole range and over 1900-2100.

dates_fractions.txt  instants with milliseconds, one per line, fields separated by tabs:
    unix_ms  iso  rfc1123  yday  week_sunday  week_monday  instant_week_sunday  instant_week_monday
  iso .. week_monday   of the instant rounded half up to the whole second (so a time
                       from 23:59:59.5 on reads as 00:00:00 of the next day): isoformat,
                       formatdate, strftime %j, %U and %W
  instant_week_*       strftime %U and %W of the instant itself
The instants lie close to midnight on random days (where rounding carries into the next
day, month or year), at fixed year and century ends, and anywhere in years 1-9999.
"""
import datetime
import email.utils
import random
import sys
from pathlib import Path

EPOCH = datetime.datetime(1970, 1, 1)
FIRST = datetime.datetime(1, 1, 1)
LAST = datetime.datetime(9999, 12, 31, 23, 59, 59)
# 1899-12-30 00:00 is the value 0, which means "not set"; it cannot be held.
UNSET = datetime.datetime(1899, 12, 30)


def seconds_of(moment):
    return (moment - EPOCH) // datetime.timedelta(seconds=1)


def fixed_instants():
    moments = [
        FIRST,
        LAST,
        datetime.datetime(1994, 11, 6, 8, 49, 37),
        datetime.datetime(1970, 1, 1, 0, 0, 1),
        datetime.datetime(1969, 12, 31, 23, 59, 59),
        datetime.datetime(1900, 1, 1),
        datetime.datetime(1899, 12, 31),
        datetime.datetime(1899, 12, 30, 12, 0, 0),
        datetime.datetime(1899, 12, 29, 6, 0, 0),
        datetime.datetime(1899, 12, 29, 23, 59, 59),
        datetime.datetime(1600, 2, 29, 12, 30, 45),
        datetime.datetime(1700, 3, 1),
        datetime.datetime(2000, 2, 29, 12, 0, 0),
        datetime.datetime(2000, 12, 31, 23, 59, 59),
        datetime.datetime(2001, 1, 1),
        datetime.datetime(2100, 2, 28, 23, 0, 0),
        datetime.datetime(2100, 3, 1, 1, 2, 3),
        datetime.datetime(2299, 12, 31),
        datetime.datetime(2300, 1, 1),
        datetime.datetime(2024, 3, 5, 7, 8, 9),
        datetime.datetime(2038, 1, 19, 3, 14, 8),
        datetime.datetime(999, 6, 15, 18, 45, 0),
        datetime.datetime(100, 1, 1),
    ]
    for year in (1582, 1752, 1800, 1899, 1900, 1950, 1999, 2000, 2010, 2024, 2400, 9998):
        moments.append(datetime.datetime(year, 1, 1))
        moments.append(datetime.datetime(year, 12, 31, 23, 59, 59))
    return moments


def random_instants(rng):
    moments = []
    low, high = seconds_of(FIRST), seconds_of(LAST)
    for _ in range(600):
        moments.append(EPOCH + datetime.timedelta(seconds=rng.randint(low, high)))
    low, high = seconds_of(datetime.datetime(1900, 1, 1)), seconds_of(datetime.datetime(2100, 1, 1))
    for _ in range(600):
        moments.append(EPOCH + datetime.timedelta(seconds=rng.randint(low, high)))
    # Whole days, for the date-only forms.
    for _ in range(100):
        day = EPOCH + datetime.timedelta(days=rng.randint(-700000, 2900000))
        moments.append(day)
    return moments


def line_of(moment):
    seconds = seconds_of(moment)
    iso = moment.isoformat()
    rfc = email.utils.formatdate(seconds, usegmt=True)
    weekday = (moment.isoweekday() % 7) + 1  # Sunday = 1
    yday = moment.timetuple().tm_yday
    return "\t".join(str(x) for x in (
        seconds, iso, rfc, moment.year, moment.month, moment.day, moment.hour, moment.minute,
        moment.second, weekday, yday, moment.date().isoformat()))


def fraction_instants(rng):
    """Milliseconds since 1970 of instants with a fraction of a second."""
    day_ms = 86400000
    first_day = seconds_of(FIRST) // 86400
    last_day = seconds_of(LAST) // 86400
    instants = []
    fixed = [
        (datetime.datetime(2024, 12, 31), 86399600),
        (datetime.datetime(2024, 12, 31), 86399500),
        (datetime.datetime(2024, 12, 31), 86399499),
        (datetime.datetime(2000, 2, 29), 86399999),
        (datetime.datetime(2100, 2, 28), 86399700),
        (datetime.datetime(1899, 12, 29), 86399600),  # rounds to the day that means "not set"
        (datetime.datetime(1899, 12, 31), 86399500),
        (datetime.datetime(1899, 12, 30), 500),
        (datetime.datetime(1600, 12, 31), 86399700),
        (datetime.datetime(1, 1, 1), 499),
        (datetime.datetime(9999, 12, 30), 86399999),
    ]
    for day, ms in fixed:
        instants.append(seconds_of(day) * 1000 + ms)
    for _ in range(400):
        day = rng.randint(first_day, last_day - 1)
        instants.append(day * day_ms + rng.randint(86399000, day_ms - 1))
    for _ in range(600):
        day = rng.randint(first_day, last_day - 1)
        instants.append(day * day_ms + rng.randint(0, day_ms - 1))
    return instants


def fraction_line(ms):
    instant = EPOCH + datetime.timedelta(milliseconds=ms)
    rounded_seconds = (ms + 500) // 1000
    rounded = EPOCH + datetime.timedelta(seconds=rounded_seconds)
    return "\t".join(str(x) for x in (
        ms, rounded.isoformat(), email.utils.formatdate(rounded_seconds, usegmt=True),
        rounded.strftime("%j"), rounded.strftime("%U"), rounded.strftime("%W"),
        instant.strftime("%U"), instant.strftime("%W")))


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    rng = random.Random(20240305)
    moments = [m for m in fixed_instants() + random_instants(rng)
               if FIRST <= m <= LAST and m != UNSET]
    with open(out / "dates_instants.txt", "w", encoding="utf-8", newline="\n") as f:
        for moment in moments:
            f.write(line_of(moment) + "\n")
    with open(out / "dates_fractions.txt", "w", encoding="utf-8", newline="\n") as f:
        for ms in fraction_instants(rng):
            # 1899-12-30 00:00:00.000 itself cannot be held.
            if ms != seconds_of(UNSET) * 1000:
                f.write(fraction_line(ms) + "\n")


if __name__ == "__main__":
    main()
