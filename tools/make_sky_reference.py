#!/usr/bin/python3
"""Makes tests/data/sky_reference.txt: azimuth and elevation of the Sun, the Moon, Mercury
to Pluto and the 58 navigation stars for two stations and instants, computed with PyEphem
(libastro: VSOP87 planets, ELP2000 Moon, its own star catalogue with proper motions;
LGPL-3 as Debian packages it; only computed places are kept), from Debian's python3-ephem:

    apt-get install python3-ephem
    /usr/bin/python3 tools/make_sky_reference.py [tests/data/sky_reference.txt]

Stars: PyEphem's apparent place of date seen from the station, refraction off (pressure 0);
its star catalogue is its own, not the program's table. Sun, Moon and planets: PyEphem's
apparent geocentric place of date turned into the station's horizon here, by rotating the
direction vector with the apparent sidereal time and the geodetic latitude, so that the
Moon has no parallax (the sky view draws the geocentric Moon).

Layout: per case a line "station LATITUDE LONGITUDE_EAST JULIAN_DATE (UTC)", then one line
per body "NAME AZIMUTH ELEVATION" (degrees, blanks in names as '_') in the order Sun, Moon,
Mercury, Venus, Mars, Jupiter, Saturn, Uranus, Neptune, Pluto, then the stars in the
table's order.
"""
import math
import sys

import ephem

TARGET = sys.argv[1] if len(sys.argv) > 1 else "tests/data/sky_reference.txt"

# (name, latitude, longitude east, UTC). The first instant is at J2000.0, where the star
# table's places are the places of date; the second is 27 years on, where they lag by
# the precession since.
CASES = [
    ("Huntsville", 34.7317, 273.4033, "2000/01/01 12:00:00"),
    ("Canberra", -35.2809, 149.1300, "2026/12/13 12:00:00"),
]

PLANETS = [("Sun", ephem.Sun), ("Moon", ephem.Moon), ("Mercury", ephem.Mercury), ("Venus", ephem.Venus),
           ("Mars", ephem.Mars), ("Jupiter", ephem.Jupiter), ("Saturn", ephem.Saturn),
           ("Uranus", ephem.Uranus), ("Neptune", ephem.Neptune), ("Pluto", ephem.Pluto)]

# The navigation stars in the program's order, with PyEphem's name where it differs.
STARS = ["Polaris", "Alpheratz", "Ankaa", "Schedar", ("Diphda/Deneb Kaito", "Diphda"), "Achernar", "Hamal",
         "Acamar", "Menkar", "Mirfak", "Aldebaran", "Rigel", "Capella", "Bellatrix", "Elnath", "Alnilam",
         "Betelgeuse", "Canopus", "Sirius", "Adhara", "Procyon", "Pollux", "Avior", "Suhail", "Miaplacidus",
         "Alphard", "Regulus", "Dubhe", "Denebola", ("Gienah", "Gienah Corvi"), ("ACrux", "Acrux"),
         ("GaCrux", "Gacrux"), "Alioth", "Spica", "Alkaid", "Hadar", "Menkent", "Arcturus", "Rigil Kentaurus",
         "Zubenelgenubi", "Kochab", "Alphecca", "Antares", "Atria", "Sabik", "Shaula", "Rasalhague", "Eltanin",
         "Kaus Australis", "Vega", "Nunki", "Altair", "Peacock", "Deneb", "Enif", ("Al Na ir", "Alnair"),
         "Fomalhaut", "Markab"]


def horizon(ra, dec, sidereal, latitude):
    """Azimuth (from north through east) and elevation, degrees, of a direction of date."""
    hour_angle = sidereal - ra
    # Unit vector with x towards the meridian's point on the equator, y east, z the
    # celestial pole; turned about the east axis by the latitude into (north, east, up).
    x = math.cos(dec) * math.cos(hour_angle)
    y = -math.cos(dec) * math.sin(hour_angle)  # east positive
    z = math.sin(dec)
    up = x * math.cos(latitude) + z * math.sin(latitude)
    north = -x * math.sin(latitude) + z * math.cos(latitude)
    azimuth = math.degrees(math.atan2(y, north)) % 360.0
    return azimuth, math.degrees(math.asin(max(-1.0, min(1.0, up))))


def main():
    lines = []
    for label, latitude, longitude_east, utc in CASES:
        observer = ephem.Observer()
        observer.lat = str(latitude)
        observer.lon = str(longitude_east - 360.0 if longitude_east > 180.0 else longitude_east)
        observer.elevation = 0.0
        observer.pressure = 0.0  # no refraction
        observer.date = utc
        observer.epoch = observer.date
        julian_date = float(observer.date) + 2415020.0
        sidereal = float(observer.sidereal_time())
        lines.append(f"# {label}, {utc} UTC")
        lines.append(f"station {latitude:.4f} {longitude_east:.4f} {julian_date:.6f}")
        for name, body_type in PLANETS:
            body = body_type(observer)
            azimuth, elevation = horizon(float(body.g_ra), float(body.g_dec), sidereal, float(observer.lat))
            lines.append(f"{name} {azimuth:.4f} {elevation:.4f}")
        for entry in STARS:
            name, ephem_name = entry if isinstance(entry, tuple) else (entry, entry)
            star = ephem.star(ephem_name, observer)
            azimuth, elevation = math.degrees(float(star.az)), math.degrees(float(star.alt))
            # The conversion above must agree with PyEphem's own for a body without parallax.
            check_az, check_el = horizon(float(star.g_ra), float(star.g_dec), sidereal, float(observer.lat))
            assert abs(check_el - elevation) < 1e-3 and abs((check_az - azimuth + 180) % 360 - 180) < 1e-2 / max(
                0.01, math.cos(math.radians(elevation))), (name, azimuth, elevation, check_az, check_el)
            lines.append(f"{name.replace(' ', '_')} {azimuth:.4f} {elevation:.4f}")
    with open(TARGET, "w", encoding="ascii", newline="\n") as out:
        out.write("# Sky reference: made by tools/make_sky_reference.py with PyEphem " + ephem.__version__ + "\n")
        out.write("\n".join(lines) + "\n")
    print(f"{TARGET}: {len(CASES)} cases")


if __name__ == "__main__":
    main()
