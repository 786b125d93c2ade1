#!/usr/bin/env python3
"""Converts one Hershey font (.jhf) into data/MODERN.FON, the program's vector font.

Source: Debian package hershey-fonts-data (/usr/share/hershey-fonts/futural.jhf, the Roman
simplex sans-serif). The Hershey licence allows any use provided the acknowledgement in
data/HERSHEY-LICENSE.txt travels with the data and the data is not distributed in the NTIS
format. The package is needed only to run this script; the generated file is committed.

MODERN.FON layout (all integers single bytes; "s8" is signed, the rest unsigned):

  offset 0  4 bytes  magic "QVFN"
  offset 4  u8       format version, 1
  offset 5  u8       character code of the first glyph (32, the blank)
  offset 6  u8       glyph count (95: codes 32..126); first + count <= 256
  offset 7  u8       cap height in font units: the height of a capital above the baseline
  then, for each glyph in code order:
    s8 left bearing, s8 right bearing (x of the glyph's left and right edge; the advance is
       right - left, never negative)
    u8 stroke count
    for each stroke: u8 point count (at least 1), then that many points, each s8 x, s8 y
       (font units; x on the bearings' scale, y upwards from the baseline). The pen goes down
       at the first point of a stroke and draws to each following one.
  The file ends right after the last glyph.

Usage: python3 tools/make_modern_fon.py [JHF_FILE] [OUTPUT]
"""
import os
import struct
import sys

SOURCE = "/usr/share/hershey-fonts/futural.jhf"
FIRST_CODE = 32
LAST_CODE = 126
MAGIC = b"QVFN"
VERSION = 1


def read_jhf(path):
    """Glyph records of a .jhf file in file order: (left, right, strokes) in Hershey units
    (y downwards). A record may be wrapped over several lines; its vertex count says how
    many coordinate pairs belong to it."""
    with open(path, encoding="ascii") as f:
        lines = [line.rstrip("\r\n") for line in f]
    glyphs = []
    i = 0
    while i < len(lines):
        record = lines[i]
        i += 1
        if not record.strip():
            continue
        count = int(record[5:8])
        body = record[8:]
        while len(body) < 2 * count and i < len(lines):
            body += lines[i]
            i += 1
        if len(body) < 2 * count:
            raise ValueError("glyph record %r is shorter than its vertex count" % record[:8])
        pairs = [(body[2 * k], body[2 * k + 1]) for k in range(count)]
        left = ord(pairs[0][0]) - ord("R")
        right = ord(pairs[0][1]) - ord("R")
        strokes = [[]]
        for a, b in pairs[1:]:
            if a == " " and b == "R":
                strokes.append([])
                continue
            strokes[-1].append((ord(a) - ord("R"), ord(b) - ord("R")))
        glyphs.append((left, right, [s for s in strokes if s]))
    return glyphs


def encode(glyphs):
    if len(glyphs) < LAST_CODE - FIRST_CODE + 1:
        raise ValueError("the font has %d glyphs, printable ASCII needs %d" % (len(glyphs), LAST_CODE - FIRST_CODE + 1))
    glyphs = glyphs[: LAST_CODE - FIRST_CODE + 1]
    # The capital H gives the baseline (its lowest point) and the cap height.
    h_points = [p for s in glyphs[ord("H") - FIRST_CODE][2] for p in s]
    baseline = max(y for _, y in h_points)
    cap_height = baseline - min(y for _, y in h_points)
    out = bytearray(MAGIC)
    out += struct.pack("<BBBB", VERSION, FIRST_CODE, len(glyphs), cap_height)
    for left, right, strokes in glyphs:
        if right < left or len(strokes) > 255:
            raise ValueError("glyph does not fit the format")
        out += struct.pack("<bbB", left, right, len(strokes))
        for stroke in strokes:
            if len(stroke) > 255:
                raise ValueError("stroke too long for the format")
            out += struct.pack("<B", len(stroke))
            for x, y in stroke:
                out += struct.pack("<bb", x, baseline - y)
    return bytes(out)


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else SOURCE
    target = sys.argv[2] if len(sys.argv) > 2 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "data", "MODERN.FON")
    data = encode(read_jhf(source))
    with open(target, "wb") as f:
        f.write(data)
    print("%s: %d bytes, %d glyphs, cap height %d" % (target, len(data), data[6], data[7]))


if __name__ == "__main__":
    main()
