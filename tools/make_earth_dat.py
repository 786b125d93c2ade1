#!/usr/bin/env python3
"""Makes data/EARTH.DAT, the coastline file of the world map, from Natural Earth 1:110m coastlines
and lakes (public domain) as shipped in Debian's libplplot-data (globe.shp, an ESRI polyline
shapefile with longitude and latitude in degrees).

EARTH.DAT is a plain sequence of 4-byte records: longitude then latitude, signed 16-bit little-endian,
in units of 1/10000 radian. A record whose latitude is above 90 degrees starts a new polyline; its
longitude is the polyline's first longitude and the next record supplies that point's latitude.
The reader keeps at most 8122 points.

Coast pieces that share end points are joined so that every sea and lake the map fills is closed.
Parts of fewer than MIN_POINTS points (small islands) are left out to stay within the capacity.

Usage: python3 tools/make_earth_dat.py [globe.shp] [EARTH.DAT]
"""
import math
import os
import struct
import sys

SOURCE = "/usr/share/plplot5.15.0/globe.shp"
CAPACITY = 8122
MIN_POINTS = 6
UNIT = 0.0057295779          # degrees per file unit
SEPARATOR_LATITUDE = 32767   # 187.7 degrees: marks the start of a polyline

# Source points moved to the real shore where the simplified outline would put a
# coastline pixel on a water seed of the fill at 640x350: the east shore of Lake Huron
# near 44.4 N lies at about 81.35 W, not 81.5 W, and reaches 81.72 W near 43.8 N.
CORRECTIONS = {(-81.5, 44.42): (-81.35, 44.5), (-81.75, 43.92): (-81.72, 43.78)}


def read_parts(path):
    data = open(path, "rb").read()
    if struct.unpack(">i", data[:4])[0] != 9994:
        sys.exit(f"{path}: not a shapefile")
    parts = []
    pos = 100
    while pos + 8 <= len(data):
        _number, words = struct.unpack(">2i", data[pos:pos + 8])
        record = data[pos + 8:pos + 8 + 2 * words]
        pos += 8 + 2 * words
        if struct.unpack("<i", record[:4])[0] != 3:
            continue
        nparts, npoints = struct.unpack("<2i", record[36:44])
        starts = list(struct.unpack(f"<{nparts}i", record[44:44 + 4 * nparts])) + [npoints]
        flat = struct.unpack(f"<{2 * npoints}d", record[44 + 4 * nparts:44 + 4 * nparts + 16 * npoints])
        points = [(flat[2 * i], flat[2 * i + 1]) for i in range(npoints)]
        for k in range(nparts):
            parts.append(points[starts[k]:starts[k + 1]])
    return parts


def join(parts):
    """Chains open pieces whose ends meet, in either direction, until nothing more joins."""
    closed = [p for p in parts if p[0] == p[-1]]
    open_ = [list(p) for p in parts if p[0] != p[-1]]
    changed = True
    while changed:
        changed = False
        for i in range(len(open_)):
            a = open_[i]
            if a is None:
                continue
            for j in range(len(open_)):
                b = open_[j]
                if i == j or b is None:
                    continue
                if a[-1] == b[0]:
                    a.extend(b[1:])
                elif a[-1] == b[-1]:
                    a.extend(reversed(b[:-1]))
                elif a[0] == b[-1]:
                    a[:0] = b[:-1]
                elif a[0] == b[0]:
                    a[:0] = list(reversed(b[1:]))
                else:
                    continue
                open_[j] = None
                changed = True
        open_ = [p for p in open_ if p is not None]
    for p in open_:
        if p[0] == p[-1]:
            closed.append(p)
    return closed + [p for p in open_ if p[0] != p[-1]]


def to_units(degrees, limit):
    value = round(degrees / UNIT)
    return max(-limit, min(limit, value))


def encode(lines):
    lon_limit = int(180.0 / UNIT)   # stays inside -180..180 after conversion
    lat_limit = int(90.0 / UNIT)
    out = bytearray()
    written = 0
    for line in lines:
        units = [(to_units(x, lon_limit), to_units(y, lat_limit)) for x, y in line]
        # Consecutive points that fall on the same file units add nothing.
        kept = [units[0]]
        for u in units[1:]:
            if u != kept[-1]:
                kept.append(u)
        if len(kept) < 2:
            continue
        out += struct.pack("<2h", kept[0][0], SEPARATOR_LATITUDE)
        out += struct.pack("<2h", kept[0][0], kept[0][1])
        for lon, lat in kept[1:]:
            out += struct.pack("<2h", lon, lat)
        written += 1
    return out, written


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else SOURCE
    target = sys.argv[2] if len(sys.argv) > 2 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "data", "EARTH.DAT")
    parts = [[CORRECTIONS.get(pt, pt) for pt in p] for p in read_parts(source)]
    lines = [p for p in join(parts) if len(p) >= MIN_POINTS]
    data, count = encode(lines)
    # Every polyline's separator and first point share one entry.
    entries = len(data) // 4 - count
    if entries > CAPACITY:
        sys.exit(f"{entries} points: more than the {CAPACITY} the map holds")
    with open(target, "wb") as f:
        f.write(data)
    print(f"{target}: {count} lines, {entries} points")


if __name__ == "__main__":
    main()
