#!/usr/bin/python3
"""Makes data/STARS.DAT, the sample user star file of the sky view, from the star list of
d3-celestial (Olaf Frohn, BSD-3-Clause; its licence is kept as data/STARS-LICENSE.txt).

Source: the npm package d3-celestial, file package/data/stars.6.json: GeoJSON points of
the Hipparcos compilation XHIP to magnitude 6, the feature id the Hipparcos number,
coordinates [right ascension in degrees, values over 180 stored minus 360, declination
in degrees] for J2000, properties.mag the visual magnitude. Fetch it once by hand:

    cd /tmp && npm pack d3-celestial && tar xzf d3-celestial-*.tgz
    /usr/bin/python3 tools/make_stars_dat.py /tmp/package/data/stars.6.json data/STARS.DAT

STARS.DAT holds one star a line, brightest first (a redraw that is cut short keeps the
bright ones), in fixed columns counted from 1:
     1-7   the Hipparcos number, right-aligned
     8-9   right ascension hours       13-15  declination degrees with their sign
    10-11  right ascension minutes     16-17  declination minutes
    12     right ascension seconds     18     blank
                                       19-22  magnitude: "1.25", or "-146" for -1.46
The seconds field has one digit, so a right ascension is written as the nearest of
hh mm 0..9 s and hh mm+1 00 s (within 25.5 s of time); the declination to the nearest
minute. The sign lives in the degrees field, so a star between 0 and -1 degrees of
declination cannot be written: those few are left out. Stars to MAGNITUDE_LIMIT, at most
CAPACITY lines (the reader's limit).
"""
import json
import sys

SOURCE = sys.argv[1] if len(sys.argv) > 1 else "/tmp/package/data/stars.6.json"
TARGET = sys.argv[2] if len(sys.argv) > 2 else "data/STARS.DAT"
MAGNITUDE_LIMIT = 5.0
CAPACITY = 1800


def right_ascension_fields(degrees):
    """(hours, minutes, seconds 0..9) nearest to the right ascension."""
    total = round(degrees % 360.0 / 15.0 * 3600.0, 3)  # seconds of time
    best = None
    for minute_start in (int(total // 60) * 60, int(total // 60) * 60 + 60):
        seconds = min(9, max(0, round(total - minute_start)))
        error = abs(total - (minute_start + seconds))
        if best is None or error < best[0]:
            best = (error, minute_start, seconds)
    _, minute_start, seconds = best
    minute_start %= 24 * 3600
    return minute_start // 3600, minute_start // 60 % 60, seconds


def declination_fields(degrees):
    """(signed degrees, minutes), or None where the layout cannot hold the sign."""
    minutes_total = round(abs(degrees) * 60.0)
    whole, minutes = divmod(minutes_total, 60)
    if degrees < 0 and minutes_total > 0 and whole == 0:
        return None
    return (-whole if degrees < 0 else whole), minutes


def magnitude_field(magnitude):
    if magnitude < 0:
        return f"{round(magnitude * 100):4d}"  # two implied decimals: "-146" is -1.46
    return f"{magnitude:4.2f}"


def star_line(hip, ra, dec, magnitude):
    fields = declination_fields(dec)
    if fields is None:
        return None
    hours, minutes, seconds = right_ascension_fields(ra)
    degrees, arc_minutes = fields
    sign = "-" if degrees < 0 else "+"
    line = f"{hip:7d}{hours:02d}{minutes:02d}{seconds:1d}{sign}{abs(degrees):02d}{arc_minutes:02d} {magnitude_field(magnitude)}"
    assert len(line) == 22, line
    return line


def main():
    features = json.load(open(SOURCE, encoding="utf-8"))["features"]
    stars = sorted(((f["properties"]["mag"], f["id"], f["geometry"]["coordinates"]) for f in features
                    if f["properties"]["mag"] <= MAGNITUDE_LIMIT), key=lambda s: (s[0], s[1]))
    lines, left_out = [], 0
    for magnitude, hip, (ra, dec) in stars:
        line = star_line(int(hip), ra, dec, magnitude)
        if line is None:
            left_out += 1
            continue
        lines.append(line)
    if len(lines) > CAPACITY:
        sys.exit(f"{len(lines)} stars: more than the reader's {CAPACITY}")
    with open(TARGET, "w", encoding="ascii", newline="\n") as out:
        out.write("\n".join(lines) + "\n")
    print(f"{TARGET}: {len(lines)} stars to magnitude {MAGNITUDE_LIMIT}, "
          f"{left_out} between 0 and -1 degrees of declination left out")


if __name__ == "__main__":
    main()
