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


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    rng = random.Random(20240305)
    moments = [m for m in fixed_instants() + random_instants(rng)
               if FIRST <= m <= LAST and m != UNSET]
    with open(out / "dates_instants.txt", "w", encoding="utf-8", newline="\n") as f:
        for moment in moments:
            f.write(line_of(moment) + "\n")


if __name__ == "__main__":
    main()
