#!/usr/bin/python3
"""Makes the OMM test files of tests/data.

- sgp4_sample_omm.csv and sgp4_sample_omm.xml: copies of the sample OMM files that Debian's
  python3-sgp4 ships (MIT licence, Copyright (c) 2012-2016 Brandon Rhodes).
- omm_catalogue.tle and omm_catalogue.csv / .json / .xml: 30 sets of catalogue-1000.tle, each
  in two-line form as it stands and in the three OMM forms the GP catalogue services offer,
  written from the two-line columns by the rules of the format (not by the program's code).

Run with Debian's python: /usr/bin/python3 tools/make_omm_samples.py
"""
import csv
import json
import shutil
import xml.etree.ElementTree as ET
from datetime import datetime, timedelta
from decimal import Decimal
from pathlib import Path

DATA = Path(__file__).resolve().parent.parent / "tests" / "data"
SGP4 = Path("/usr/lib/python3/dist-packages/sgp4")
KEYS = ["OBJECT_NAME", "OBJECT_ID", "EPOCH", "MEAN_MOTION", "ECCENTRICITY", "INCLINATION", "RA_OF_ASC_NODE",
        "ARG_OF_PERICENTER", "MEAN_ANOMALY", "EPHEMERIS_TYPE", "CLASSIFICATION_TYPE", "NORAD_CAT_ID",
        "ELEMENT_SET_NO", "REV_AT_EPOCH", "BSTAR", "MEAN_MOTION_DOT", "MEAN_MOTION_DDOT"]


def exponent_value(field):
    """' 13025-3' -> Decimal('0.13025E-3')"""
    sign = "-" if field[0] == "-" else ""
    return Decimal(f"{sign}0.{field[1:6]}E{'-' if field[6] == '-' else ''}{field[7]}")


def omm_values(name, line1, line2):
    year = int(line1[18:20])
    year += 1900 if year >= 57 else 2000
    day = int(line1[20:23])
    fraction = int(line1[24:32])  # units of 1e-8 day: 864 microseconds each
    epoch = datetime(year, 1, 1) + timedelta(days=day - 1, microseconds=fraction * 864)
    designator = line1[9:17].strip()
    launch_year = int(designator[:2]) + (1900 if int(designator[:2]) >= 57 else 2000)
    return {
        "OBJECT_NAME": name.strip(),
        "OBJECT_ID": f"{launch_year}-{designator[2:5]}{designator[5:]}",
        "EPOCH": epoch.strftime("%Y-%m-%dT%H:%M:%S.%f"),
        "MEAN_MOTION": Decimal(line2[52:63]),
        "ECCENTRICITY": Decimal("0." + line2[26:33]),
        "INCLINATION": Decimal(line2[8:16]),
        "RA_OF_ASC_NODE": Decimal(line2[17:25]),
        "ARG_OF_PERICENTER": Decimal(line2[34:42]),
        "MEAN_ANOMALY": Decimal(line2[43:51]),
        "EPHEMERIS_TYPE": int(line1[62]),
        "CLASSIFICATION_TYPE": line1[7],
        "NORAD_CAT_ID": int(line1[2:7]),
        "ELEMENT_SET_NO": int(line1[64:68]),
        "REV_AT_EPOCH": int(line2[63:68]),
        "BSTAR": exponent_value(line1[53:61]),
        "MEAN_MOTION_DOT": Decimal(line1[33:43].replace(" ", "")),
        "MEAN_MOTION_DDOT": exponent_value(line1[44:52]),
    }


def plain(value):
    if isinstance(value, Decimal):
        return format(value.normalize(), "f") if value != 0 else "0"
    return str(value)


def exponent_text(value):
    """Like the sgp4 sample's XML: '-.22483E-4' for a drag term."""
    if isinstance(value, Decimal) and value != 0 and abs(value) < Decimal("0.001"):
        return format(value.normalize(), "E")
    return plain(value)


def main():
    shutil.copyfile(SGP4 / "sample_omm.csv", DATA / "sgp4_sample_omm.csv")
    shutil.copyfile(SGP4 / "sample_omm.xml", DATA / "sgp4_sample_omm.xml")

    lines = (DATA / "catalogue-1000.tle").read_text().splitlines()
    records = [lines[i:i + 3] for i in range(0, len(lines) - 2, 3)]
    picked = records[::40]
    # Sets that reach the corners of the columns: a negative first derivative, a second
    # derivative, a negative or tiny drag term, a long name, a high orbit.
    tests = [lambda r: r[1][33] == "-", lambda r: r[1][45:50] != "00000", lambda r: r[1][53] == "-",
             lambda r: r[1][59:61] in ("-7", "-8", "-9"), lambda r: len(r[0].strip()) > 20,
             lambda r: float(r[2][52:63]) < 1.1]
    for test in tests:
        extra = next((r for r in records if test(r)), None)
        if extra and extra not in picked:
            picked.append(extra)
    (DATA / "omm_catalogue.tle").write_text("".join(f"{n}\n{a}\n{b}\n" for n, a, b in picked))
    values = [omm_values(*r) for r in picked]

    with open(DATA / "omm_catalogue.csv", "w", newline="") as out:
        writer = csv.writer(out, lineterminator="\r\n")
        writer.writerow(KEYS)
        for v in values:
            writer.writerow([plain(v[k]) for k in KEYS])

    as_json = [{k: (float(v[k]) if isinstance(v[k], Decimal) else v[k]) for k in KEYS} for v in values]
    (DATA / "omm_catalogue.json").write_text(json.dumps(as_json, indent=1) + "\n")

    ndm = ET.Element("ndm")
    for v in values:
        omm = ET.SubElement(ndm, "omm", id="CCSDS_OMM_VERS", version="2.0")
        ET.SubElement(omm, "header")
        segment = ET.SubElement(ET.SubElement(omm, "body"), "segment")
        metadata = ET.SubElement(segment, "metadata")
        for key, text in [("OBJECT_NAME", v["OBJECT_NAME"]), ("OBJECT_ID", v["OBJECT_ID"]), ("CENTER_NAME", "EARTH"),
                          ("REF_FRAME", "TEME"), ("TIME_SYSTEM", "UTC"), ("MEAN_ELEMENT_THEORY", "SGP4")]:
            ET.SubElement(metadata, key).text = text
        data = ET.SubElement(segment, "data")
        groups = {"meanElements": KEYS[2:9], "tleParameters": KEYS[9:]}
        for group, keys in groups.items():
            element = ET.SubElement(data, group)
            for key in keys:
                ET.SubElement(element, key).text = exponent_text(v[key])
    ET.indent(ndm)
    ET.ElementTree(ndm).write(DATA / "omm_catalogue.xml", encoding="UTF-8", xml_declaration=True)
    print(f"{len(picked)} sets")


if __name__ == "__main__":
    main()
