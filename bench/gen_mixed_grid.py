#!/usr/bin/python3
"""Writes a deterministic ESRI ASCII grid of other value mixes than gen_grid.py.

    gen_mixed_grid.py KIND CELLS OUTPUT

smooth    a smooth surface (no noise) in metres with two decimals, about 5 % of the
          cells distinct, values spread over the whole range
uniform   uniform doubles over [-1e6, 1e6) in 17 significant digits, all distinct,
          half of them negative
negative  temperatures from -60.0 to 39.9 in patches, one decimal, mostly negative
exponent  magnitudes from 1e-6 to 1e6 of either sign in exponent form with four
          significant digits ("-3.142e-02"), a few hundred thousand distinct
texts     the texts that the census counts by text, not by digits, in runs of a few
          cells: zeros of four forms ("0", "0.0", "0.000", "0e0"), 16-digit integers
          ("4503599627370496") and exponents beyond fifteen powers of ten
          ("-7.5320e-21"), about 3000 distinct
nan       the texts grid with "nan" in about a tenth of the cells, for gridcensus
          (gridtally refuses "nan")

The grid is as square as the cell count allows (ncols = floor(sqrt(CELLS))); rows
are separated by CRLF for the negative kind and by LF otherwise. The same
arguments always give the same bytes.
"""
import math
import sys

import numpy as np

SEED = 20261212
KINDS = ("smooth", "uniform", "negative", "exponent", "texts", "nan")
CHUNK_CELLS = 1 << 20
SMOOTH_DISTINCT_SHARE = 0.05
SMOOTH_BASE_HUNDREDTHS = 50000  # 500.00 m
# No "-0": the line of the zeros shows the form met first in column-major order,
# and the census is checked against numpy, whose unique() keeps another.
TEXT_ZEROS = ["0", "0.0", "0.000", "0e0"]
TEXT_DISTINCT = 1500  # of each of the two other sorts of texts
TEXT_SHARES = (0.3, 0.35, 0.35)  # zeros, 16-digit integers, long exponents
NAN_SHARE = 0.1


def text_vocabulary():
    """The distinct texts of the texts kind, grouped by sort, the same every time."""
    rng = np.random.default_rng([SEED, KINDS.index("texts")])
    integers = ["%d" % v for v in rng.integers(10 ** 15, 10 ** 16, size=TEXT_DISTINCT).tolist()]
    exponents = rng.integers(16, 40, size=TEXT_DISTINCT) * np.where(rng.integers(0, 2, TEXT_DISTINCT) == 0, -1, 1)
    mantissas = rng.uniform(1, 10, size=TEXT_DISTINCT) * np.where(rng.integers(0, 2, TEXT_DISTINCT) == 0, -1, 1)
    powers = ["%.4fe%+03d" % (m, e) for m, e in zip(mantissas.tolist(), exponents.tolist())]
    return [TEXT_ZEROS, integers, powers]


def hundredths_text(hundredths):
    whole, frac = np.divmod(hundredths, 100)
    return np.char.add(np.char.add(whole.astype(str), "."), np.char.zfill(frac.astype(str), 2))


def rows_text(kind, rng, ncols, nrows, first_row, rows):
    n = ncols * rows
    if kind == "smooth":
        # Waves of several lengths in both directions: neighbouring cells differ by
        # a little, and the surface sweeps its whole range many times.
        r = np.arange(first_row, first_row + rows, dtype=np.float64)[:, None] / nrows
        c = np.arange(ncols, dtype=np.float64)[None, :] / ncols
        surface = (np.sin(2 * np.pi * (3 * r + 2 * c)) + np.sin(2 * np.pi * (7 * c - 5 * r)) * 0.6
                   + np.cos(2 * np.pi * 13 * r * c) * 0.3 + 1.9) / 3.8
        span = max(1, int(ncols * nrows * SMOOTH_DISTINCT_SHARE))
        text = hundredths_text(SMOOTH_BASE_HUNDREDTHS + np.floor(surface * span).astype(np.int64).ravel())
        separator = "\n"
    elif kind == "uniform":
        text = ["%.17g" % v for v in rng.uniform(-1e6, 1e6, size=n).tolist()]
        separator = "\n"
    elif kind == "negative":
        run = rng.integers(1, 12, size=n // 2 + 1)
        tenths = rng.integers(-600, 400, size=run.size)
        values = np.repeat(tenths, run)[:n]
        whole = np.trunc(values / 10).astype(np.int64)
        frac = np.abs(values) % 10
        sign = np.where((values < 0) & (whole == 0), "-", "")
        text = np.char.add(np.char.add(np.char.add(sign, whole.astype(str)), "."), frac.astype(str))
        separator = "\r\n"
    elif kind in ("texts", "nan"):
        # Runs of one text along the row; each run picks its sort, then its text.
        run = rng.integers(1, 9, size=n // 2 + 1)
        sort = rng.choice(len(TEXT_SHARES), size=run.size, p=TEXT_SHARES)
        pick = rng.random(size=run.size)
        texts = np.array([sorts[int(p * len(sorts))] for sorts, p in
                          zip((VOCABULARY[s] for s in sort.tolist()), pick.tolist())], dtype=object)
        if kind == "nan":
            texts[rng.random(size=run.size) < NAN_SHARE] = "nan"
        text = np.repeat(texts, run)[:n].tolist()
        separator = "\n"
    else:
        magnitude = 10.0 ** rng.uniform(-6, 6, size=n)
        sign = np.where(rng.integers(0, 2, size=n) == 0, -1.0, 1.0)
        text = ["%.3e" % v for v in (sign * magnitude).tolist()]
        separator = "\n"
    lines = [" ".join(text[i * ncols:(i + 1) * ncols]) for i in range(rows)]
    return separator.join(lines) + separator


VOCABULARY = text_vocabulary()


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in KINDS:
        sys.exit(__doc__)
    kind, cells, output = sys.argv[1], int(float(sys.argv[2])), sys.argv[3]
    ncols = max(1, math.isqrt(cells))
    nrows = cells // ncols
    rng = np.random.default_rng([SEED, KINDS.index(kind), cells])
    chunk = max(1, CHUNK_CELLS // ncols)
    with open(output, "w", encoding="ascii", newline="") as f:
        f.write("ncols %d\nnrows %d\nxllcorner -120.5\nyllcorner 35.25\ncellsize 0.001\nNODATA_value -9999\n"
                % (ncols, nrows))
        for first in range(0, nrows, chunk):
            f.write(rows_text(kind, rng, ncols, nrows, first, min(chunk, nrows - first)))


if __name__ == "__main__":
    main()
