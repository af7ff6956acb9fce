#!/usr/bin/python3
"""Writes PhoneArea.dat, the client's phone-area file: an SQLite database with
phoneArea(num, city) for the first seven digits of mobile numbers and
PostCode(areano, province, county) for the trunk area codes, made from the
Chinese geocoding data of Debian's python3-phonenumbers.

The data gives most mobile prefixes at seven digits and the rest at four to
six; each shorter prefix is expanded to every seven-digit prefix it covers
that the data gives no longer prefix for (a longer prefix wins), within the
mobile networks the client recognises (IsMobilePhoneNumber). Trunk codes get
their leading 0; a region is split after its province ("广东省广州市" gives
"广东省" and "广州市"; a municipality such as "北京市" is both; the autonomous
regions are named without 省, as "内蒙古锡林郭勒盟").

usage: gen_phone_area.py OUTPUT
"""
import os
import sqlite3
import sys

from phonenumbers.geodata import GEOCODE_DATA

# The prefixes of common/textfuncs.cpp's IsMobilePhoneNumber.
MOBILE_PREFIXES = ({str(n) for n in range(130, 140)} | {"145", "147"} | {"150", "151", "152", "153"}
                   | {str(n) for n in range(155, 160)} | {"180", "182", "183"} | {str(n) for n in range(185, 190)})
MUNICIPALITIES = ("北京市", "上海市", "天津市", "重庆市")
REGIONS_WITHOUT_SHENG = ("内蒙古", "广西", "西藏", "宁夏", "新疆")


def chinese_regions():
    """Prefix after the country code 86 -> Chinese region text."""
    return {key[2:]: names["zh"] for key, names in GEOCODE_DATA.items()
            if key.startswith("86") and "zh" in names and len(key) > 2}


def mobile_rows(regions):
    given = {prefix: city for prefix, city in regions.items()
             if prefix[0] == "1" and prefix != "10" and len(prefix) <= 7}
    rows = {}
    # Shorter prefixes first, so a longer one overwrites what it covers.
    for prefix in sorted(given, key=len):
        if prefix[:3] not in MOBILE_PREFIXES and len(prefix) >= 3:
            continue
        missing = 7 - len(prefix)
        for tail in range(10 ** missing):
            num = prefix + (str(tail).zfill(missing) if missing else "")
            if num[:3] in MOBILE_PREFIXES:
                rows[num] = given[prefix]
    return rows


def split_region(text):
    for city in MUNICIPALITIES:
        if text.startswith(city):
            return city, text
    at = text.find("省")
    if at > 0:
        return text[:at + 1], text[at + 1:] or text
    for region in REGIONS_WITHOUT_SHENG:
        if text.startswith(region):
            return region, text[len(region):] or text
    return text, text


def trunk_rows(regions):
    rows = []
    for prefix, text in regions.items():
        if prefix[0] != "1" or prefix == "10":
            province, county = split_region(text)
            rows.append(("0" + prefix, province, county))
    return sorted(rows)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    output = sys.argv[1]
    regions = chinese_regions()
    partial = output + ".part"
    if os.path.exists(partial):
        os.remove(partial)
    db = sqlite3.connect(partial)
    db.execute("CREATE TABLE phoneArea (num TEXT NOT NULL PRIMARY KEY, city TEXT NOT NULL)")
    db.execute("CREATE TABLE PostCode (areano TEXT NOT NULL PRIMARY KEY, province TEXT NOT NULL, county TEXT NOT NULL)")
    db.executemany("INSERT INTO phoneArea VALUES (?, ?)", sorted(mobile_rows(regions).items()))
    db.executemany("INSERT INTO PostCode VALUES (?, ?, ?)", trunk_rows(regions))
    db.commit()
    db.execute("VACUUM")
    db.close()
    os.replace(partial, output)


if __name__ == "__main__":
    main()
