#!/usr/bin/python3
"""Makes the propagator's verification fixture tests/data/sgp4_verification.txt.

Source: the public SGP4 verification set SGP4-VER.TLE and its printed output
tcppver.out ("Revisiting Spacetrack Report #3", Vallado, Crawford, Hujsak and
Kelso, AIAA 2006-6753), as shipped in Debian's python3-sgp4 package (python-sgp4
by Brandon Rhodes, MIT licence):

    apt-get install python3-sgp4
    /usr/bin/python3 tools/make_sgp4_verification.py [/usr/lib/python3/dist-packages/sgp4]

The expected states are python-sgp4's, with the 1980 report's constants (WGS72OLD)
and the operational mode 'a', the configuration the program follows. tcppver.out
was made with other constants and mode, so it only names the instants: for each
set its printed instants, then the rest of the set's own start/stop/step grid
(where the verification driver stopped at the first refusal), so that the
refusals are in the fixture too. SGP4-VER.TLE is copied next to the fixture.

Fixture layout, per set: the two element lines, a line "perigee KM" (the
reference's perigee height at the epoch), then one line per instant:
    minutes 0 x y z xdot ydot zdot meanSemiMajorAxisKm     (TEME, km and km/s)
    minutes CODE                                           (refused, CODE 1 to 6)
"""
import os
import shutil
import sys

from sgp4.api import Satrec, WGS72OLD

SOURCE = sys.argv[1] if len(sys.argv) > 1 else "/usr/lib/python3/dist-packages/sgp4"
HERE = os.path.dirname(os.path.abspath(__file__))
OUT_DIR = os.path.join(HERE, "..", "tests", "data")
EARTH_RADIUS_KM = 6378.135  # WGS72OLD


def read_sets(path):
    """(line1, line2, start, stop, step) for every set of SGP4-VER.TLE, in file order."""
    sets, line1 = [], None
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("1 "):
                line1 = line[:69]
            elif line.startswith("2 "):
                start, stop, step = (float(x) for x in line[69:].split())
                sets.append((line1, line[:69], start, stop, step))
    return sets


def read_printed_instants(path):
    """The instants tcppver.out prints, one list per set in file order."""
    lists = []
    with open(path) as f:
        for line in f:
            fields = line.split()
            if len(fields) == 2 and fields[1] == "xx":
                lists.append([])
            elif fields:
                lists[-1].append(float(fields[0]))
    return lists


def instants(printed, start, stop, step):
    """The printed instants, then the rest of the driver's grid (start, start + step, ...,
    stop) after the last printed one."""
    grid, k = [], 0
    while start + k * step < stop - 1e-9:
        grid.append(float("%.8f" % (start + k * step)))
        k += 1
    grid.append(stop)
    last = printed[-1] if len(printed) > 1 else float("-inf")
    return printed + [t for t in grid
                      if t > last + 1e-7 and all(abs(t - p) > 1e-7 for p in printed)]


def reference(line1, line2):
    """python-sgp4 with the 1980 constants, re-initialised in the operational mode 'a'."""
    sat = Satrec.twoline2rv(line1, line2, WGS72OLD)
    epoch = sat.jdsatepoch + sat.jdsatepochF - 2433281.5
    sat.sgp4init(WGS72OLD, "a", sat.satnum, epoch, sat.bstar, sat.ndot, sat.nddot, sat.ecco,
                 sat.argpo, sat.inclo, sat.mo, sat.no_kozai, sat.nodeo)
    return sat


def main():
    tle = os.path.join(SOURCE, "SGP4-VER.TLE")
    sets = read_sets(tle)
    printed = read_printed_instants(os.path.join(SOURCE, "tcppver.out"))
    if len(sets) != len(printed):
        sys.exit("SGP4-VER.TLE has %d sets, tcppver.out %d" % (len(sets), len(printed)))
    out = [
        "# Expected states for every set of SGP4-VER.TLE at the instants of tcppver.out and the",
        "# rest of each set's grid: python-sgp4 (Brandon Rhodes, MIT licence, Debian python3-sgp4),",
        "# WGS72OLD constants, operational mode 'a'. Made by tools/make_sgp4_verification.py.",
        "# Rows: minutes 0 x y z xdot ydot zdot meanSemiMajorAxisKm (TEME, km, km/s), or minutes CODE",
        "# for an instant the reference refuses (1 eccentricity, 2 mean motion, 3 perturbed",
        "# eccentricity, 4 semilatus rectum, 6 below the Earth's surface).",
    ]
    rows = refused = 0
    for (line1, line2, start, stop, step), shown in zip(sets, printed):
        sat = reference(line1, line2)
        out += [line1, line2, "perigee %.6f" % (sat.altp * EARTH_RADIUS_KM)]
        for t in instants(shown, start, stop, step):
            error, r, v = sat.sgp4_tsince(t)
            rows += 1
            if error != 0:
                refused += 1
                out.append("%.8f %d" % (t, error))
                continue
            out.append("%.8f 0 %.9f %.9f %.9f %.12f %.12f %.12f %.6f"
                       % ((t,) + tuple(r) + tuple(v) + (sat.am * EARTH_RADIUS_KM,)))
    with open(os.path.join(OUT_DIR, "sgp4_verification.txt"), "w") as f:
        f.write("\n".join(out) + "\n")
    shutil.copyfile(tle, os.path.join(OUT_DIR, "SGP4-VER.TLE"))
    print("%d sets, %d instants, %d refused" % (len(sets), rows, refused))


if __name__ == "__main__":
    main()
