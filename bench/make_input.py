#!/usr/bin/env python3
"""Writes one benchmark input, the same bytes on every run.

    make_input.py csv COUNT FILE         location CSV lines
    make_input.py gpx COUNT FILE         GPX waypoints, one element per line
    make_input.py gpx-line COUNT FILE    the same waypoints on one line, as handhelds write
                                         them; written as it is made, so COUNT may be millions
    make_input.py pdb COUNT NAME FILE    location database named NAME
    make_input.py unicsv COUNT FILE      the database's places as gpsbabel's unicsv reads them

Every kind draws its places from one seeded sequence, so a smaller COUNT
gives the first places of a larger one.
"""

import random
import struct
import sys

SEED = 7
LETTERS = "abcdefghijklmnopqrstuvwxyz"
WORDS = ["Harbour", "Mill", "Summit", "Tide", "Ranger", "Old", "North", "Lake", "Bridge", "Farm",
         "Cove", "Hill", "Station", "Point", "Creek", "Church", "Market", "Light", "Pass", "Dock"]
SYMBOLS = ["Lighthouse", "Scenic Area", "Marina", "Summit", "Campground", "Waypoint"]
PALM_TIME = 3786825600  # a fixed date, so the database is the same on every run


def draw(rng, n):
    """An integer from 0 to n - 1, using only random(), whose sequence is stable."""
    return int(rng.random() * n)


def places(count):
    rng = random.Random(SEED)
    for i in range(count):
        word = WORDS[draw(rng, len(WORDS))]
        tail = "".join(LETTERS[draw(rng, 26)] for _ in range(3 + draw(rng, 10)))
        name = f"{word} {tail.capitalize()}"  # 8 to 20 characters, so some are cut to 17
        yield {
            "name": name,
            "lat": draw(rng, 90_000_000) / 1_000_000 * (1 if draw(rng, 2) else -1),
            "lon": draw(rng, 180_000_000) / 1_000_000 * (1 if draw(rng, 2) else -1),
            "ele": draw(rng, 40_000) / 10,
            "gmt": str(draw(rng, 13)) + (".5" if draw(rng, 8) == 0 else ""),
            "gmtew": "EW"[draw(rng, 2)],
            "dls": draw(rng, 7),
            "symbol": SYMBOLS[draw(rng, len(SYMBOLS))],
            "id": i,
        }


def hemisphere(value, positive, negative):
    return positive if value >= 0 else negative


def csv_line(p):
    return (f"{p['name']},{abs(p['lat']):.6f},{hemisphere(p['lat'], 'N', 'S')},"
            f"{abs(p['lon']):.6f},{hemisphere(p['lon'], 'E', 'W')},{p['ele']:.0f} m,"
            f"{p['gmt']},{p['gmtew']},{p['dls']}\n")


def gpx_waypoint(p):
    return (f'<wpt lat="{p["lat"]:.9f}" lon="{p["lon"]:.9f}">\n'
            f"  <ele>{p['ele']:.6f}</ele>\n"
            f"  <name>WP{p['id']:06d}</name>\n"
            f"  <desc>{p['name']}</desc>\n"
            f"  <sym>{p['symbol']}</sym>\n"
            f"  <type>WPT</type>\n"
            "</wpt>\n")


def gpx_waypoint_line(p):
    """The waypoint without the white space between its tags."""
    return "".join(part.strip() for part in gpx_waypoint(p).splitlines())


GPX_HEAD = '<?xml version="1.0" encoding="UTF-8"?>\n<gpx version="1.0" creator="Quilo bench">\n'


def text(value, width):
    return value.encode()[:width - 1].ljust(width, b"\0")


def record(p):
    return (text(p["name"], 18) + text(f"{abs(p['lat']):.6f}", 14) + text(f"{abs(p['lon']):.6f}", 14)
            + text(f"{p['ele']:.0f} m", 14) + text(p["gmt"], 6)
            + bytes([p["lat"] >= 0, p["lon"] >= 0, p["gmtew"] == "E", p["dls"]]))


def unicsv_line(p):
    """The place as the database holds it: the name cut to 17 bytes, the coordinates in degrees."""
    name = p["name"].encode()[:17].decode()
    return f"{name},{p['lat']:.6f},{p['lon']:.6f},{p['ele']:.0f}\n"


def database(count, name):
    n = count + 3
    header = struct.pack(">32sHHIIIIII4s4sIIH", name.encode(), 0x0008, 1, PALM_TIME, PALM_TIME,
                         0, 0, 0, 0, b"Data", b"QuLo", 0, 0, n)
    entries = bytearray()
    offset = 78 + 8 * n + 2
    for i in range(1, n + 1):
        entries += struct.pack(">II", offset, i)
        offset += (2, 8, 14)[i - 1] if i <= 3 else 70
    return header + entries + bytes(2 + 24) + b"".join(record(p) for p in places(count))


def main(argv):
    kind, count = argv[1], int(argv[2])
    if kind == "csv":
        data = "".join(csv_line(p) for p in places(count)).encode()
    elif kind == "gpx":
        data = (GPX_HEAD + "".join(gpx_waypoint(p) for p in places(count)) + "</gpx>\n").encode()
    elif kind == "gpx-line":
        with open(argv[-1], "wb") as f:
            f.write(GPX_HEAD.replace("\n", "").encode())
            chunk = []
            for p in places(count):
                chunk.append(gpx_waypoint_line(p))
                if len(chunk) == 10000:
                    f.write("".join(chunk).encode())
                    chunk = []
            f.write(("".join(chunk) + "</gpx>").encode())
        return
    elif kind == "pdb":
        data = database(count, argv[3])
    elif kind == "unicsv":
        data = ("name,lat,lon,alt\n" + "".join(unicsv_line(p) for p in places(count))).encode()
    else:
        sys.exit(f"unknown kind: {kind}")
    with open(argv[-1], "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main(sys.argv)
