"""Compares gridtally's census with an independent reader of the format.

The grids: generated ones whose values take every decimal form and whose layout
varies (CRLF, tabs, values spread over lines, no final newline), and the real grids
in the repository's tests/data. For every grid that gridtally accepts, its output
must equal, byte for byte, the census that GDAL and numpy give; a grid it refuses
must get one line on standard error and status 1. Generated grids must all be
accepted, and the real grids of tests/data are accepted except the few listed in
REFUSED, which must be refused with the message given.

With --shared, the grids of a folder of other real grids are compared instead, any
of which may be refused with one line; when the folder does not exist, the run says
so and ends with status 77, which the test registers as skipped.

usage: gdal_crosscheck.py GRIDTALLY DATA_DIR
       gdal_crosscheck.py GRIDTALLY --shared REALWORLD_DIR
"""
import os
import random
import subprocess
import sys
import tempfile

import numpy
from osgeo import gdal

gdal.UseExceptions()
gdal.SetConfigOption("AAIGRID_DATATYPE", "Float64")

# The real grids of tests/data that gridtally refuses, with its message: their
# headers are variants it does not read.
REFUSED = {
    "ascii-grid-keypad.asc": "File format error: expected to find xllcorner tag",
    "flopy-k11.asc": "File format error: expected to find ncols tag",
    "gdal-pixel_per_line_comma.asc": "File format error: expected to find yllcorner tag",
}
SKIPPED = 77


def reference_census(path):
    dataset = gdal.Open(path)  # the band lives only as long as its dataset
    data = dataset.GetRasterBand(1).ReadAsArray().astype(numpy.float64)
    # Column-major order, like the census, so that the first of 0 and -0 names the pair.
    flat = data.flatten(order="F")
    values, counts = numpy.unique(flat, return_counts=True)
    lines = []
    for value, count in zip(values, counts):
        if value == 0:
            first = flat[numpy.nonzero(flat == 0)[0][0]]
            value = first
        lines.append("%g %d\n" % (value, count))
    return "".join(lines)


def run(gridtally, path):
    return subprocess.run([gridtally, path], capture_output=True, text=True)


def forms(rng):
    mantissa = rng.choice(["7", "12", "0", "3.25", "1523.456", "4512345.5", "0.0001", "99999.99"])
    sign = rng.choice(["", "", "-", "+"])
    kind = rng.randrange(6)
    if kind == 0:
        return sign + mantissa
    if kind == 1:
        return sign + mantissa + rng.choice(["e3", "E-05", "e+2", "e-310"])
    if kind == 2:
        return sign + "." + str(rng.randrange(1, 1000))
    if kind == 3:
        return sign + str(rng.randrange(0, 50)) + "."
    if kind == 4:
        return repr(rng.uniform(-1e4, 1e4))
    return "-9999"


def generated_grids(directory):
    rng = random.Random(20261211)
    for number in range(24):
        ncols, nrows = rng.randrange(1, 40), rng.randrange(1, 30)
        separator = rng.choice([" ", "\t", "  "])
        newline = rng.choice(["\n", "\r\n"])
        header = ["ncols %d" % ncols, "nrows %d" % nrows, "xllcorner %g" % rng.uniform(-1e6, 1e6),
                  "yllcorner %g" % rng.uniform(-1e6, 1e6), "cellsize %g" % rng.choice([1, 0.5, 30, 1 / 1200.0]),
                  rng.choice(["NODATA_value", "nodata_value"]) + " -9999"]
        tokens = [forms(rng) for _ in range(ncols * nrows)]
        if number % 3 == 0:
            body = newline.join(tokens[i:i + 7] and separator.join(tokens[i:i + 7]) for i in range(0, len(tokens), 7))
        else:
            body = newline.join(separator.join(tokens[r * ncols:(r + 1) * ncols]) for r in range(nrows))
        text = newline.join(header) + newline + body + ("" if number % 4 == 0 else newline)
        path = os.path.join(directory, "generated%02d.asc" % number)
        with open(path, "w", newline="") as f:
            f.write(text)
        yield path


def large_grids(directory):
    """Grids with enough distinct values for the results to be formatted on two
    threads; both are also large enough (over 8 MB) to be read in two parts at
    once."""
    rng = random.Random(11122026)
    for number, (distinct_share, nrows) in enumerate([(0.2, 800), (0.9, 1300)]):
        ncols = 1600
        rows = []
        for _ in range(nrows):
            rows.append(" ".join(repr(rng.uniform(-1e4, 1e4)) if rng.random() < distinct_share else forms(rng)
                                 for _ in range(ncols)))
        header = "ncols %d\nnrows %d\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n" % (ncols, nrows)
        path = os.path.join(directory, "large%02d.asc" % number)
        with open(path, "w", newline="") as f:
            f.write(header + "\n".join(rows) + "\n")
        yield path


def asc_files(directory):
    return sorted(os.path.join(directory, n) for n in os.listdir(directory) if n.endswith(".asc"))


def compare(gridtally, paths, must_accept, refusals):
    """Compares each grid; returns the list of failures and the counts."""
    failures = []
    compared = refused = 0
    for path in paths:
        result = run(gridtally, path)
        name = os.path.basename(path)
        if result.returncode == 0:
            expected = reference_census(path)
            if result.stdout != expected or result.stderr:
                failures.append("%s: output differs from GDAL" % name)
            if name in refusals:
                failures.append("%s: accepted, but should be refused: %s" % (name, refusals[name]))
            compared += 1
        else:
            lines = result.stderr.splitlines()
            if result.returncode != 1 or result.stdout or len(lines) != 1:
                failures.append("%s: status %d, %d error lines" % (name, result.returncode, len(lines)))
            if must_accept(name) and name not in refusals:
                failures.append("%s: refused: %s" % (name, result.stderr.strip()))
            elif name in refusals and result.stderr.strip() != refusals[name]:
                failures.append("%s: refused with %r, not %r" % (name, result.stderr.strip(), refusals[name]))
            refused += 1
    return failures, compared, refused


def main():
    if len(sys.argv) != 3 and not (len(sys.argv) == 4 and sys.argv[2] == "--shared"):
        print(__doc__.strip().splitlines()[-2].strip(), file=sys.stderr)
        return 2
    gridtally = sys.argv[1]
    if sys.argv[2] == "--shared":
        shared = sys.argv[3]
        if not os.path.isdir(shared):
            print("SKIPPED: no shared real-world grids at %s: only the generated grids and tests/data were "
                  "compared with GDAL" % shared)
            return SKIPPED
        paths = asc_files(shared)
        failures, compared, refused = compare(gridtally, paths, lambda name: False, {})
        where = "%d real grids of %s" % (len(paths), shared)
    else:
        data = sys.argv[2]
        real = asc_files(data)
        missing = sorted(set(REFUSED) - set(os.path.basename(p) for p in real))
        if not real or missing:
            print("no real grids in %s, or some listed as refused are missing: %s" % (data, missing))
            return 1
        with tempfile.TemporaryDirectory() as directory:
            generated = list(generated_grids(directory)) + list(large_grids(directory))
            failures, compared, refused = compare(gridtally, generated + real, lambda name: True, REFUSED)
        where = "%d generated grids and the %d real grids of %s" % (len(generated), len(real), data)
    for failure in failures:
        print(failure)
    print("%s: %d compared with GDAL, %d refused" % (where, compared, refused))
    print("%d passed, %d failed" % (compared + refused - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
