#!/usr/bin/python3
"""The numpy (and scipy) counterpart of map_ops_bench: the same work on the same
inputs, timed the same way, with the same checksum of the result.

Usage: map_ops_numpy.py OPERATION SIDE WARM_CALLS
Prints one line: first=<s> warm=<s> peak=<bytes> checksum=<hex> cells=<n>

Each timed expression follows the library operation's rules for no data, so the
results agree bit for bit; bilinear is timed with scipy.ndimage.zoom(order=1) on
the same input and output size, and its checksum comes from a numpy twin of the
library's sampling (not timed), since zoom samples at other positions.
"""
import sys
import time

import numpy as np
import scipy.ndimage

NODATA = -9999.0
STACK_SIZE = 10
SUBDIVIDE_FACTOR = 2
INTERPOLATED_CELL_SIZE = 0.5
SEED_STRIDE = np.uint64(0x9E3779B97F4A7C15)
MIXER = np.uint64(0xD1B54A32D192ED03)
MIX_SHIFT = np.uint64(29)
VALUE_STEPS = np.uint64(1000001)
NODATA_EVERY = np.uint64(97)


def make_map(columns, rows, seed):
    """The cells of map `seed`, as map_ops_bench's MakeValue gives them."""
    with np.errstate(over="ignore"):
        n = np.arange(rows * columns, dtype=np.uint64)
        h = (n + np.uint64(1) + np.uint64(seed) * SEED_STRIDE) * MIXER
        h ^= h >> MIX_SHIFT
    values = (h % VALUE_STEPS).astype(np.float64) / 1000.0 - 500.0
    values[h % NODATA_EVERY == 0] = NODATA
    return values.reshape(rows, columns)


def checksum(cells):
    """Sum over the cells in row-major order k of mix(bits(cell)) x (2k + 1), mod 2^64,
    as map_ops_bench computes it."""
    bits = np.ascontiguousarray(cells).view(np.uint64).ravel()
    weights = np.arange(bits.size, dtype=np.uint64) * np.uint64(2) + np.uint64(1)
    with np.errstate(over="ignore"):
        return int(((bits ^ (bits >> MIX_SHIFT)) * MIXER * weights).sum(dtype=np.uint64))


def status_bytes(key):
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith(key):
                return int(line.split()[1]) * 1024
    return -1


def reset_peak():
    with open("/proc/self/clear_refs", "w") as refs:
        refs.write("5")


def combine(a, b, operation):
    """a op b where both hold data, else no data: the two-map rule."""
    with np.errstate(divide="ignore", invalid="ignore"):
        r = operation(a, b)
    np.copyto(r, NODATA, where=(a == NODATA) | (b == NODATA))
    return r


def average(stack):
    """One pass of sums and missing-data flags, then the mean where no map lacks data."""
    s = stack[0] + stack[1]
    missing = stack[0] == NODATA
    scratch = np.empty_like(missing)
    np.logical_or(missing, np.equal(stack[1], NODATA, out=scratch), out=missing)
    for a in stack[2:]:
        np.add(s, a, out=s)
        np.logical_or(missing, np.equal(a, NODATA, out=scratch), out=missing)
    np.divide(s, len(stack), out=s)
    np.copyto(s, NODATA, where=missing)
    return s


def round_contents(v):
    r = v.astype(np.int32).astype(np.float64)
    return np.where(v - r >= 0.5, r + 1, r)


def subdivide(a):
    return np.repeat(np.repeat(a, SUBDIVIDE_FACTOR, axis=0), SUBDIVIDE_FACTOR, axis=1)


def bilinear_twin(a):
    """The library's BilinearInterpolate(map, 0.5) on a map of cell size 1 whose
    north-western corner is (0, side): the same sample positions, neighbours and
    formula, in the same order of operations."""
    rows, columns = a.shape
    s, r = 1.0, INTERPOLATED_CELL_SIZE
    west, north = 0.0, float(rows)
    out_columns, out_rows = int(s * columns / r), int(s * rows / r)
    east = west + out_columns * r
    south = north - out_rows * r
    # Sample positions by repeated addition, with the library's bounds.
    xs, x = [], west + s
    while x <= east - s - r:
        xs.append(x)
        x += r
    ys, y = [north - s - r], north - s - r
    while y - r >= south + s:
        y -= r
        ys.append(y)
    xs, ys = np.array(xs), np.array(ys)
    centre_x = west + 0.5 + np.arange(columns)
    centre_y = north - 0.5 - np.arange(rows)
    x_edges = west + np.arange(columns + 1, dtype=np.float64)
    c0 = np.searchsorted(x_edges, xs, side="right") - 1
    # Rows run from north to south: row i holds y with edge[i + 1] <= y < edge[i].
    r0 = rows - 1 - (np.searchsorted(north - np.arange(rows + 1, dtype=np.float64)[::-1], ys, side="right") - 1)
    x1 = np.where(centre_x[c0] >= xs, c0 - 1, c0)
    y1 = np.where(ys > centre_y[r0], r0 - 1, r0)
    x2, y2 = x1 + 1, y1 + 1
    result = np.full((out_rows, out_columns), NODATA)
    out_c = np.searchsorted(west + r * np.arange(out_columns + 1), xs, side="right") - 1
    out_r = out_rows - 1 - (np.searchsorted(north - r * np.arange(out_rows + 1)[::-1], ys, side="right") - 1)
    px1, px2 = centre_x[x1][None, :], centre_x[x2][None, :]
    py1, py2 = centre_y[y1][:, None], centre_y[y2][:, None]
    px, py = xs[None, :], ys[:, None]
    d = (px2 - px1) * (py2 - py1)
    q11, q21 = a[np.ix_(y1, x1)], a[np.ix_(y1, x2)]
    q12, q22 = a[np.ix_(y2, x1)], a[np.ix_(y2, x2)]
    value = ((py2 - py) * ((px2 - px) * (q11 / d)) + (py2 - py) * ((px - px1) * (q21 / d))
             + (py - py1) * ((px2 - px) * (q12 / d)) + (py - py1) * ((px - px1) * (q22 / d)))
    result[np.ix_(out_r, out_c)] = value
    return result


def make_work(operation, side):
    """Returns (run, shown, twin): run() does the timed work and returns its result;
    shown(result) is the array to check; twin() gives the array to check when the
    timed work is not the library's own algorithm."""
    if operation in ("add", "divide"):
        a, b = make_map(side, side, 0), make_map(side, side, 1)
        op = np.add if operation == "add" else np.divide
        return (lambda: combine(a, b, op)), (lambda r: r), None
    if operation == "average":
        stack = [make_map(side, side, m) for m in range(STACK_SIZE)]
        return (lambda: average(stack)), (lambda r: r), None
    if operation == "round":
        v = make_map(side, side, 0)
        return (lambda: round_contents(v)), (lambda r: r), None
    if operation == "subdivide":
        a = make_map(side, side, 0)
        return (lambda: subdivide(a)), (lambda r: r), None
    if operation == "insert":
        destination, source = make_map(side, side, 0), make_map(side // 2, side // 2, 1)
        offset = side // 4

        def insert():
            destination[offset:offset + source.shape[0], offset:offset + source.shape[1]] = source
            return destination
        return insert, (lambda r: r), None
    if operation == "bilinear":
        a = make_map(side, side, 0)
        return (lambda: scipy.ndimage.zoom(a, SUBDIVIDE_FACTOR, order=1)), None, (lambda: bilinear_twin(a))
    sys.exit("unknown operation " + operation)


def main():
    operation, side, warm_calls = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    run, shown, twin = make_work(operation, side)
    before = status_bytes("VmRSS:")
    reset_peak()
    start = time.perf_counter()
    result = run()
    first = time.perf_counter() - start
    peak = status_bytes("VmHWM:") - before
    summary = (checksum(shown(result)), shown(result).size) if shown else None
    warm = []
    for _ in range(warm_calls):
        result = None
        start = time.perf_counter()
        result = run()
        warm.append(time.perf_counter() - start)
    result = None
    if summary is None:
        expected = twin()
        summary = (checksum(expected), expected.size)
    warm.sort()
    median = warm[len(warm) // 2] if warm else 0.0
    print("first=%.6f warm=%.6f peak=%d checksum=%016x cells=%d" % (first, median, peak, summary[0], summary[1]))


if __name__ == "__main__":
    main()
