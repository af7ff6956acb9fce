#!/usr/bin/python3
"""Writes the lunar year table of the calendar helpers and its test fixture.

Both come from the astronomical events, computed with Debian's python3-ephem:

* a lunar month begins on the day of a new moon (ephem.next_new_moon);
* the principal terms are the moments the apparent Sun (ecliptic of date)
  reaches a multiple of 30 degrees of longitude; the month holding the December
  solstice (270 degrees) is month 11;
* when 13 months lie from one month 11 to the next, the first of them without a
  principal term is the leap month and repeats the number before it;
* days are reckoned at UTC+8, except 1912..1928, when the published calendars
  used Beijing local mean time (116 deg 25' E, UTC+7:45:40).

The results:

* lunaryeartable.cpp (the table the client compiles): each Gregorian year
  1901..2050 encoded as 4 bytes (see lunaryeartable.h);
* tests/data/lunar_months.txt (the fixture the tests expand to every day): the
  months themselves, first day, number, leap flag and length, which the tests
  hold against the decoded table.

Every day is also converted with Debian's python3-lunardate and the two are
compared: they may differ only on the days of KNOWN_DIFFERENCES, where that
library's table starts a month a day off the new moon; the differences are
printed.

Run with Debian's interpreter (/usr/bin/python3 gen_lunar_table.py); --check
compares the committed files with what would be written now and exits 1 on a
difference or on any other disagreement with python3-lunardate.
"""

import datetime
import math
import os
import sys

import ephem
from lunardate import LunarDate

FIRST_YEAR = 1901
LAST_YEAR = 2050
SLOTS = 16
HERE = os.path.dirname(os.path.abspath(__file__))
TABLE_PATH = os.path.join(HERE, "lunaryeartable.cpp")
FIXTURE_PATH = os.path.join(HERE, "tests", "data", "lunar_months.txt")

BEIJING_TIME = datetime.timedelta(hours=8)
# 116 deg 25' E at 4 minutes of time per degree.
BEIJING_MEAN_TIME = datetime.timedelta(minutes=116 * 4 + 25 * 4 / 60)
MEAN_TIME_YEARS = range(1912, 1929)

# Days on which python3-lunardate and the new moons disagree, as
# (first day, last day, day on which the month really begins).
KNOWN_DIFFERENCES = [
    # New moon 1933-07-23 00:03 Beijing time; the library begins the month on the 22nd.
    (datetime.date(1933, 7, 22), datetime.date(1933, 8, 20), datetime.date(1933, 7, 23)),
    # New moon 1954-11-25 20:30; the library begins month 11 on the 26th.
    (datetime.date(1954, 11, 25), datetime.date(1954, 12, 24), datetime.date(1954, 11, 25)),
    # New moon 1956-12-02 16:12; the library begins month 11 on the 3rd.
    (datetime.date(1956, 12, 2), datetime.date(1956, 12, 31), datetime.date(1956, 12, 2)),
    # New moon 1978-09-03 00:08; the library begins the month on the 2nd.
    (datetime.date(1978, 9, 2), datetime.date(1978, 10, 1), datetime.date(1978, 9, 3)),
]


class Month:
    def __init__(self, start, number, leap, length):
        self.start = start
        self.number = number
        self.leap = leap
        self.length = length


def local_day(moment):
    """The civil day on which the ephem.Date `moment` (UT) falls in China."""
    utc = ephem.Date(moment).datetime()
    offset = BEIJING_MEAN_TIME if (utc + BEIJING_TIME).year in MEAN_TIME_YEARS else BEIJING_TIME
    return (utc + offset).date()


def sun_longitude(moment):
    """Apparent geocentric longitude of the Sun on the ecliptic of date, radians."""
    sun = ephem.Sun(moment)
    return float(ephem.Ecliptic(ephem.Equatorial(sun.g_ra, sun.g_dec, epoch=moment), epoch=moment).lon)


def principal_terms(first, last):
    """(day, longitude in degrees) of every principal term between two ephem dates."""
    terms = []
    moment = ephem.Date(first)
    degrees = int(math.degrees(sun_longitude(moment)) // 30) * 30
    while moment < last:
        degrees = (degrees + 30) % 360
        target = math.radians(degrees)
        moment = ephem.Date(moment + 30.4)
        for _ in range(50):
            delta = math.remainder(target - sun_longitude(moment), 2 * math.pi)
            moment = ephem.Date(moment + delta / (2 * math.pi) * 365.2422)
            if abs(delta) < 1e-9:
                break
        terms.append((local_day(moment), degrees))
    return terms


def lunar_months():
    """Every lunar month from month 11 of lunar year 1899 to the end of lunar year 2050."""
    first = ephem.Date("1899/6/1")
    last = ephem.Date("2052/6/1")
    starts = []
    moment = first
    while moment < last:
        moment = ephem.next_new_moon(moment)
        starts.append(local_day(moment))
    terms = principal_terms(first, last)

    def holds(i, degrees=None):
        return any(starts[i] <= day < starts[i + 1] and (degrees is None or d == degrees)
                   for day, d in terms)

    elevens = [i for i in range(len(starts) - 1) if holds(i, 270)]
    months = []
    for a, b in zip(elevens, elevens[1:]):
        leap_index = None
        if b - a == 13:
            leap_index = next(i for i in range(a + 1, b) if not holds(i))
        elif b - a != 12:
            raise SystemExit("%s: %d months to the next month 11" % (starts[a], b - a))
        number = 11
        for i in range(a, b):
            leap = i == leap_index
            if i > a and not leap:
                number = number % 12 + 1
            months.append(Month(starts[i], number, leap, (starts[i + 1] - starts[i]).days))
    # The table stops with lunar year 2050: drop from the first month of 2051 on.
    new_years = [i for i, m in enumerate(months) if m.number == 1 and not m.leap]
    end = next(i for i in new_years if months[i].start.year == LAST_YEAR + 1)
    return months[:end]


def encode_row(months, year):
    """The 4 bytes of Gregorian year `year`: see lunaryeartable.h."""
    jan1 = datetime.date(year, 1, 1)
    first = max(i for i, m in enumerate(months) if m.start <= jan1)
    current = months[first]
    if current.number not in (11, 12):
        raise SystemExit("%d: 1 January lies in lunar month %d" % (year, current.number))
    day = (jan1 - current.start).days + 1
    byte0 = (0x80 if current.number == 12 else 0) | day
    mask = 0
    leap_after = 0
    for slot in range(SLOTS):
        index = first + slot
        # The table stops with lunar year 2050: later slots stay clear.
        if index >= len(months):
            break
        month = months[index]
        if month.length == 30:
            mask |= 1 << (15 - slot)
        if slot > 0 and month.leap:
            leap_after = month.number
    return [byte0, mask >> 8, mask & 0xFF, leap_after]


def table_source(months):
    lines = [
        "// Generated by gen_lunar_table.py from the new moons and principal terms",
        "// (python3-ephem); do not edit by hand.",
        "// One row per Gregorian year %d..%d, encoded as lunaryeartable.h describes."
        % (FIRST_YEAR, LAST_YEAR),
        '#include "client/framework/calendar/lunaryeartable.h"',
        "",
        "namespace zelkor::client {",
        "",
        "const std::array<LunarYearRow, kLunarYearCount> kLunarYearTable = {{",
    ]
    for year in range(FIRST_YEAR, LAST_YEAR + 1):
        row = encode_row(months, year)
        lines.append("    {{%s}}, // %d" % (", ".join("0x%02X" % b for b in row), year))
    lines += ["}};", "", "} // namespace zelkor::client", ""]
    return "\n".join(lines)


def overlapping(months):
    """The months overlapping FIRST_YEAR..LAST_YEAR."""
    first = datetime.date(FIRST_YEAR, 1, 1)
    last = datetime.date(LAST_YEAR, 12, 31)
    return [m for m in months if m.start + datetime.timedelta(days=m.length) > first and m.start <= last]


def fixture_text(months):
    lines = [
        "# Lunar months overlapping %d-01-01..%d-12-31, written by gen_lunar_table.py"
        % (FIRST_YEAR, LAST_YEAR),
        "# from the new moons and principal terms (python3-ephem).",
        "# first day (Gregorian), month number, 1 for a leap month, length in days",
    ]
    for m in overlapping(months):
        lines.append("%s %d %d %d" % (m.start.isoformat(), m.number, 1 if m.leap else 0, m.length))
    return "\n".join(lines) + "\n"


def differences(months):
    """Days of FIRST_YEAR..LAST_YEAR on which python3-lunardate says otherwise,
    as (day, ours, lunardate's), each a (month, leap, day) triple."""
    found = []
    for m in overlapping(months):
        for n in range(m.length):
            day = m.start + datetime.timedelta(days=n)
            if day.year < FIRST_YEAR or day.year > LAST_YEAR:
                continue
            other = LunarDate.fromSolarDate(day.year, day.month, day.day)
            ours = (m.number, m.leap, n + 1)
            theirs = (other.month, other.isLeapMonth, other.day)
            if ours != theirs:
                found.append((day, ours, theirs))
    return found


def cross_check(months):
    """Prints the differences from python3-lunardate; False when any lies outside
    KNOWN_DIFFERENCES or a known one is missing."""
    found = differences(months)
    days = {day for day, _, _ in found}
    ok = True
    for first, last, start in KNOWN_DIFFERENCES:
        stretch = [d for d in days if first <= d <= last]
        begins = any(m.start == start for m in months)
        print("python3-lunardate differs %s..%s: %d days; the month begins %s%s"
              % (first, last, len(stretch), start, "" if begins else " (not here!)"))
        if len(stretch) != (last - first).days + 1 or not begins:
            ok = False
    for day, ours, theirs in found:
        if not any(first <= day <= last for first, last, _ in KNOWN_DIFFERENCES):
            print("unexpected difference from python3-lunardate on %s: %s here, %s there"
                  % (day, ours, theirs))
            ok = False
    return ok


def main():
    months = lunar_months()
    agrees = cross_check(months)
    outputs = {TABLE_PATH: table_source(months), FIXTURE_PATH: fixture_text(months)}
    if "--check" in sys.argv[1:]:
        stale = [p for p, text in outputs.items() if read(p) != text]
        for path in stale:
            print("out of date: %s" % path)
        return 1 if stale or not agrees else 0
    if not agrees:
        print("not written: the calendar disagrees with python3-lunardate elsewhere")
        return 1
    for path, text in outputs.items():
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    return 0


def read(path):
    try:
        with open(path, encoding="utf-8", newline="") as f:
            return f.read()
    except OSError:
        return None


if __name__ == "__main__":
    sys.exit(main())
