"""Compares gridcensus with GDAL and with a plain reading of its rules.

The plain reading below is written from the rules of the header variants alone
(lines before the first line that starts with a number, keys in any case, '#'
comments, unknown keys passed over, cellsize or dx and dy, corners or centres,
nan and inf cells), with Python's own number parsing, and shares no code with
the program. For every real grid in the shared folder and for generated grids of
every variant:
- when the plain reading finds a census, gridcensus must print exactly it, and
  every real grid that GDAL reads must give GDAL's census (but for a grid
  written with decimal commas, which GDAL reads and the rules refuse);
- when the plain reading refuses the grid, gridcensus must refuse it: status 1,
  nothing on standard output, one line on standard error naming the file.
The generated grids are also read through a pipe, gzip-compressed, several at a
time, and with the options.

usage: gridcensus_crosscheck.py GRIDCENSUS [REALWORLD_DIR]
"""
import gzip
import math
import os
import random
import re
import subprocess
import sys
import tempfile

import numpy
from osgeo import gdal

gdal.UseExceptions()
gdal.SetConfigOption("AAIGRID_DATATYPE", "Float64")

DECIMAL = re.compile(r"^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$")
SPECIAL = re.compile(r"^[+-]?(nan|inf|infinity)$", re.IGNORECASE)
KEY = re.compile(r"^[A-Za-z_]+$")


class Refused(Exception):
    pass


def number(token):
    """A cell or header value, or None."""
    if DECIMAL.match(token):
        value = float(token)
        return None if math.isinf(value) else value
    if SPECIAL.match(token):
        return float(token.lower().replace("infinity", "inf"))
    return None


def plain_reading(data):
    """The census of a grid's bytes as the rules read it: (rows of (value, count),
    nan count, header), or Refused."""
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    text = data.decode("latin-1")
    if text.startswith("\xef\xbb\xbf"):
        text = text[3:]
    lines = text.split("\n")
    header = {}
    body_start = len(lines)
    for i, line in enumerate(lines):
        tokens = line.split()
        if not tokens or tokens[0].startswith("#"):
            continue
        if number(tokens[0]) is not None:
            body_start = i
            break
        if not KEY.match(tokens[0]):
            raise Refused("not a key: " + tokens[0])
        key = tokens[0].lower()
        known = {"ncols", "nrows", "xllcorner", "yllcorner", "xllcenter", "yllcenter", "cellsize", "dx", "dy",
                 "xcellsize", "ycellsize", "nodata_value", "nodata"}
        if key not in known:
            continue
        key = {"xcellsize": "dx", "ycellsize": "dy", "nodata": "nodata_value"}.get(key, key)
        if key in header or len(tokens) < 2:
            raise Refused("twice or no value: " + key)
        value = number(tokens[1])
        if value is None or (key != "nodata_value" and not math.isfinite(value)):
            raise Refused("value of " + key)
        header[key] = value
    for key in ("ncols", "nrows"):
        if key not in header or header[key] < 0 or header[key] != int(header[key]):
            raise Refused(key)
    if "cellsize" in header:
        if "dx" in header or "dy" in header:
            raise Refused("two sizes")
    elif "dx" not in header or "dy" not in header:
        raise Refused("no size")
    if ("xllcorner" in header and "xllcenter" in header) or ("yllcorner" in header and "yllcenter" in header):
        raise Refused("corner and centre")
    ncols, nrows = int(header["ncols"]), int(header["nrows"])
    tokens = " ".join(lines[body_start:]).split()[:ncols * nrows]
    if len(tokens) < ncols * nrows:
        raise Refused("too few cells")
    values = []
    for token in tokens:
        value = number(token)
        if value is None:
            raise Refused("cell " + token)
        values.append(value)
    return census_of(values, ncols, nrows), header


def census_of(values, ncols, nrows):
    """(value, count) rows ascending, zeros named by the first in column order, NaN last."""
    counts = {}
    zero = None
    nans = 0
    for column in range(ncols):
        for row in range(nrows):
            value = values[row * ncols + column]
            if value != value:
                nans += 1
                continue
            if value == 0 and zero is None:
                zero = value
            key = 0.0 if value == 0 else value
            counts[key] = counts.get(key, 0) + 1
    rows = [(zero if v == 0 else v, c) for v, c in sorted(counts.items())]
    if nans:
        rows.append((float("nan"), nans))
    return rows


def text_of(rows):
    return "".join("%g %d\n" % (v, c) for v, c in rows)


def gdal_census(path):
    try:
        dataset = gdal.Open(path)
        data = dataset.GetRasterBand(1).ReadAsArray().astype(numpy.float64)
    except RuntimeError:
        return None
    return text_of(census_of(list(data.flatten()), data.shape[1], data.shape[0]))


def run(gridcensus, args, stdin=None):
    return subprocess.run([gridcensus] + args, input=stdin, capture_output=True)


def check(failures, name, result, expected):
    """`expected` is the output text, or None for a refusal."""
    out, err = result.stdout.decode(), result.stderr.decode()
    if expected is None:
        if result.returncode != 1 or out or len(err.splitlines()) != 1 or not err.startswith("gridcensus: "):
            failures.append("%s: not one clear refusal (status %d): %r" % (name, result.returncode, err))
    elif result.returncode != 0 or out != expected or err:
        failures.append("%s: status %d, output differs: %r" % (name, result.returncode, (out[:200], err)))


def variant_grid(rng, number):
    """A grid in one of the variants, and whether it breaks the rules."""
    ncols, nrows = rng.randrange(1, 9), rng.randrange(1, 7)
    case = rng.choice([str.lower, str.upper, str.title])
    size = rng.choice([["cellsize 2"], ["dx 2", "dy 3"], ["XCELLSIZE 1", "YCELLSIZE 1"]])
    corner = rng.choice([["xllcorner 5", "yllcorner 7"], ["xllcenter 5.5", "yllcenter 7.5"], []])
    nodata = rng.choice([["NODATA_value -9999"], ["nodata -1"], ["nodata_value nan"], []])
    lines = ["ncols %d" % ncols, "nrows %d" % nrows] + size + corner + nodata
    lines = [case(l.split()[0]) + " " + l.split()[1] for l in lines]
    rng.shuffle(lines)
    if rng.random() < 0.3:
        lines.insert(rng.randrange(len(lines) + 1), "# a comment line")
    if rng.random() < 0.3:
        lines.insert(rng.randrange(len(lines) + 1), "PROJECTION unknown words here")
    forms = ["1", "-1", "2.5", "0", "-0", "-0.0", "1e3", ".5", "5.", "-9999", "nan", "NaN", "-inf", "Infinity",
             "+INF", "0.1", "1.0000001", "1.0000002", "-1", "7"]
    cells = [rng.choice(forms) for _ in range(ncols * nrows)]
    broken = False
    fault = rng.random() if number % 4 == 3 else 1
    if fault < 0.25:
        cells[rng.randrange(len(cells))] = rng.choice(["1,5", "12abc", "1e999", "0x10", "nanx"])
        broken = True
    elif fault < 0.5:
        cells = cells[:-1]
        broken = True
    elif fault < 0.75:
        lines.insert(rng.randrange(len(lines) + 1), "NROWS2")
        broken = True
    elif fault < 1:
        lines = [l for l in lines if not l.lower().startswith("ncols")] + ["ncols 2.5"]
        broken = True
    newline = rng.choice(["\n", "\r\n"])
    body = newline.join(" ".join(cells[r * ncols:(r + 1) * ncols]) for r in range(nrows))
    text = newline.join(lines) + newline + body + rng.choice(["", newline])
    bom = b"\xef\xbb\xbf" if rng.random() < 0.2 else b""
    return bom + text.encode(), broken


def main():
    gridcensus = sys.argv[1]
    realworld = sys.argv[2] if len(sys.argv) > 2 else ""
    failures = []
    checked = 0
    with tempfile.TemporaryDirectory() as directory:
        paths = []
        if realworld and os.path.isdir(realworld):
            paths += sorted(os.path.join(realworld, n) for n in os.listdir(realworld) if n.endswith(".asc"))
        rng = random.Random(20261213)
        generated = []
        for number in range(120):
            data, broken = variant_grid(rng, number)
            path = os.path.join(directory, "variant%03d.asc" % number)
            with open(path, "wb") as f:
                f.write(data)
            generated.append((path, data, broken))
            paths.append(path)
        for path in paths:
            name = os.path.basename(path)
            with open(path, "rb") as f:
                data = f.read()
            try:
                rows, _ = plain_reading(data)
                expected = text_of(rows)
            except Refused:
                expected = None
            check(failures, name, run(gridcensus, [path]), expected)
            # GDAL is a reference for the real grids; it misplaces the cells of some
            # generated headers (comment lines, keys in any order).
            reference = gdal_census(path) if path.startswith(realworld or "\0") else None
            if reference is not None and reference != expected:
                # GDAL also reads a comma as the decimal point, which the rules refuse.
                if not (expected is None and re.search(rb"\d,\d", data)):
                    failures.append("%s: differs from GDAL's census" % name)
            checked += 1
        for path, data, broken in generated:
            name = os.path.basename(path)
            try:
                expected = text_of(plain_reading(data)[0])
            except Refused:
                expected = None
            if (expected is None) != broken:
                failures.append("%s: the plain reading %s a grid it should not" % (name, "refused" if broken else "read"))
            check(failures, name + " through a pipe", run(gridcensus, ["-"], stdin=data), expected)
            zipped = path + ".gz"
            with open(zipped, "wb") as f:
                f.write(gzip.compress(data))
            check(failures, name + ".gz", run(gridcensus, [zipped]), expected)
            checked += 2
        good = [(p, d) for p, d, b in generated if not b]
        for start in range(0, 60, 3):
            tiles = good[start:start + 3]
            values = []
            for _, data in tiles:
                rows, header = plain_reading(data)
                values.append((rows, header))
            expected = merged_text(values, skip_nodata=True)
            check(failures, "tiles %d with -n -p -a" % start, run(gridcensus, ["-n", "-p", "-a"] + [p for p, _ in tiles]),
                  expected)
            checked += 1
    for failure in failures:
        print(failure)
    print("%d checked, %d failed" % (checked, len(failures)))
    return 1 if failures else 0


def merged_text(values, skip_nodata):
    """The lines of -n -p -a for several tiles: counts and areas summed by value."""
    counts, areas, forms = {}, {}, {}
    for rows, header in values:
        area = header["cellsize"] ** 2 if "cellsize" in header else header["dx"] * header["dy"]
        nodata = header.get("nodata_value")
        for value, count in rows:
            if skip_nodata and nodata is not None and (value == nodata or (value != value and nodata != nodata)):
                continue
            key = "nan" if value != value else (0.0 if value == 0 else value)
            forms.setdefault(key, value)
            counts[key] = counts.get(key, 0) + count
            areas[key] = areas.get(key, 0) + count * area
    total = sum(counts.values())
    keys = sorted(k for k in counts if k != "nan") + (["nan"] if "nan" in counts else [])
    return "".join("%g %d %g %g\n" % (forms[k], counts[k], counts[k] * 100.0 / total, areas[k]) for k in keys)


if __name__ == "__main__":
    sys.exit(main())
