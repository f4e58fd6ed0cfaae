#!/usr/bin/python3
"""Times the Python package gridtally beside what Python users run today: rasterio,
numpy.loadtxt, numpy.unique, GDAL's AAIGrid writer, and the gridcensus command.

    python_bench.py [--repeats N] GRIDCENSUS GRID...
    python_bench.py --task TASK GRID [GRIDCENSUS]      (one measurement; used by the above)

With PYTHONPATH at a release build's python folder. Each measurement runs in a
fresh interpreter with the grid in the page cache, so that no run inherits
another's memory; the runs of all tasks take turns, repeat after repeat, so that a
load that comes and goes falls on every task alike. For each grid and task it
prints the median seconds, the ratio of the other tool's time to gridtally's, the
peak memory the call took beyond what the process held before it (VmHWM, reset
through /proc/self/clear_refs, minus the resident size before the call; for
gridcensus, its own process's peak), and for
the writers whether the written file reads back bit for bit.
"""
import argparse
import json
import os
import resource
import statistics
import subprocess
import sys
import time

MB = 1 << 20
# Writing 5 to /proc/self/clear_refs resets the peak resident size (VmHWM).
CLEAR_PEAK = "5"

# (task, what it times, the gridtally task it is compared with or None)
TASKS = [
    ("read_gt", "gt.read(p)", None),
    ("read_rasterio", "rasterio.open(p).read(1)", "read_gt"),
    ("read_loadtxt", "np.loadtxt(p, skiprows=6)", "read_gt"),
    ("census_gt_path", "gt.census(p)", None),
    ("census_gridcensus", "gridcensus p >/dev/null", "census_gt_path"),
    ("census_rasterio_unique", "rasterio read + np.unique(a, return_counts=True)", "census_gt_path"),
    ("census_gt_array", "gt.census(a)", None),
    ("census_np_unique", "np.unique(a, return_counts=True)", "census_gt_array"),
    ("write_gt", "gt.write(p, g)", None),
    ("write_gdal", "gdal.Translate(p, MEM, format='AAIGrid')", "write_gt"),
]


def resident_kb(field):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise RuntimeError(f"no {field} in /proc/self/status")


def same_bits(a, b):
    import numpy as np
    b = np.asarray(b, dtype=np.float64)
    return a.shape == b.shape and a.tobytes() == b.tobytes()


def remove_written(path):
    """Removes a written grid and the files GDAL writes beside it."""
    for name in (path, os.path.splitext(path)[0] + ".prj", path + ".aux.xml"):
        if os.path.exists(name):
            os.remove(name)


def run_task(task, grid, gridcensus):
    """One measurement in this process: the setup, then the timed call alone."""
    import numpy as np
    import gridtally as gt
    out = os.path.join(os.path.dirname(os.path.abspath(grid)), f"bench-out-{os.getpid()}.asc")
    setup = {}
    if task in ("census_gt_array", "census_np_unique", "write_gt", "write_gdal"):
        setup["grid"] = gt.read(grid)
    if task in ("read_rasterio", "census_rasterio_unique"):
        import rasterio  # noqa: F401
    if task == "write_gdal":
        from osgeo import gdal
        gdal.UseExceptions()
        g = setup["grid"]
        mem = gdal.GetDriverByName("MEM").Create("", g.header.ncols, g.header.nrows, 1, gdal.GDT_Float64)
        mem.SetGeoTransform(g.transform)
        band = mem.GetRasterBand(1)
        band.WriteArray(g.data)
        band.SetNoDataValue(g.nodata)
        setup["mem"] = mem

    def call():
        if task == "read_gt":
            return gt.read(grid)
        if task == "read_rasterio":
            import rasterio
            with rasterio.open(grid) as s:
                return s.read(1)
        if task == "read_loadtxt":
            return np.loadtxt(grid, skiprows=6)
        if task == "census_gt_path":
            return gt.census(grid)
        if task == "census_gridcensus":
            return subprocess.run([gridcensus, grid], stdout=subprocess.DEVNULL, check=True)
        if task == "census_rasterio_unique":
            import rasterio
            with rasterio.open(grid) as s:
                return np.unique(s.read(1), return_counts=True)
        if task == "census_gt_array":
            return gt.census(setup["grid"].data)
        if task == "census_np_unique":
            return np.unique(setup["grid"].data, return_counts=True)
        if task == "write_gt":
            return gt.write(out, setup["grid"])
        if task == "write_gdal":
            from osgeo import gdal
            return gdal.Translate(out, setup["mem"], format="AAIGrid")
        raise ValueError(task)

    before = resident_kb("VmRSS")
    with open("/proc/self/clear_refs", "w") as f:
        f.write(CLEAR_PEAK)
    start = time.perf_counter()
    result = call()
    seconds = time.perf_counter() - start
    peak = resident_kb("VmHWM")
    del result
    report = {"seconds": seconds, "extra_mb": max(0, peak - before) / 1024}
    if task == "census_gridcensus":  # the command's own peak, in its process
        report["extra_mb"] = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
    if task.startswith("write_"):
        if task == "write_gdal":
            setup.pop("mem").FlushCache()
        report["lossless"] = same_bits(setup["grid"].data, gt.read(out).data)
        report["bytes"] = os.path.getsize(out)
        remove_written(out)
    return report


def awkward_round_trips(folder):
    """Writes a small geographic grid of awkward values with both writers and tells,
    for each, whether its cells and its header read back bit for bit."""
    import numpy as np
    import gridtally as gt
    from osgeo import gdal
    gdal.UseExceptions()
    cells = np.array([[-0.0, 5e-324, 0.1 + 0.2], [1.7976931348623157e308, 1 / 3, -1e-300]])
    # Three arc-seconds, west of the antimeridian's third of a degree: as geographic grids have.
    grid = gt.Grid(cells, xllcorner=-180 + 1 / 3, yllcorner=-60 + 1 / 3, cellsize=1 / 1200)
    ours, gdals = os.path.join(folder, "awkward-gt.asc"), os.path.join(folder, "awkward-gdal.asc")
    gt.write(ours, grid)
    mem = gdal.GetDriverByName("MEM").Create("", cells.shape[1], cells.shape[0], 1, gdal.GDT_Float64)
    mem.SetGeoTransform(grid.transform)
    mem.GetRasterBand(1).WriteArray(cells)
    gdal.Translate(gdals, mem, format="AAIGrid").FlushCache()
    print("\nawkward values (-0, 5e-324, 0.1 + 0.2, the largest double, 1/3, -1e-300), "
          "corner -180 + 1/3, cell 1/1200:")
    for name, path in (("gt.write", ours), ("GDAL AAIGrid", gdals)):
        back = gt.read(path)
        header = (back.header.xllcorner, back.header.yllcorner, back.header.dx)
        print(f"- {name}: cells back bit for bit: {same_bits(cells, back.data)}; "
              f"header back bit for bit: {header == (grid.header.xllcorner, grid.header.yllcorner, grid.header.dx)}")
        remove_written(path)


def measure(task, grid, gridcensus):
    with open(grid, "rb") as f:  # the grid in the page cache, as every tool finds it
        while f.read(1 << 24):
            pass
    env = {k: v for k, v in os.environ.items() if not k.startswith("OPENBLAS_")}
    done = subprocess.run([sys.executable, __file__, "--task", task, grid, gridcensus], env=env, check=True,
                          stdout=subprocess.PIPE, text=True)
    return json.loads(done.stdout)


def cells_of(grid):
    with open(grid) as f:
        header = dict(f.readline().split() for _ in range(2))
    return int(header["ncols"]) * int(header["nrows"])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--task")
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("paths", nargs="+")
    args = parser.parse_args()
    if args.task:
        grid, gridcensus = args.paths[0], (args.paths[1] if len(args.paths) > 1 else "gridcensus")
        print(json.dumps(run_task(args.task, grid, gridcensus)))
        return
    gridcensus, grids = args.paths[0], args.paths[1:]
    results = {grid: {task: [] for task, _, _ in TASKS} for grid in grids}
    for repeat in range(args.repeats):
        for grid in grids:
            for task, _, _ in TASKS:
                print(f"repeat {repeat + 1}: {os.path.basename(grid)} {task}", file=sys.stderr)
                results[grid][task].append(measure(task, grid, gridcensus))
    for grid in grids:
        cells = cells_of(grid)
        print(f"\n{os.path.basename(grid)}: {cells} cells, {os.path.getsize(grid) / MB:.0f} MB; "
              f"the float64 array is {cells * 8 / MB:.0f} MB")
        print("| task | call | median s | ratio to gridtally | peak extra MB | lossless | file MB |")
        print("|---|---|---:|---:|---:|---|---:|")
        medians = {task: statistics.median(r["seconds"] for r in runs) for task, runs in results[grid].items()}
        for task, call, against in TASKS:
            runs = results[grid][task]
            ratio = f"{medians[task] / medians[against]:.2f}" if against else ""
            extra = max(r["extra_mb"] for r in runs)
            lossless = "" if "lossless" not in runs[0] else ("yes" if all(r["lossless"] for r in runs) else "no")
            size = "" if "bytes" not in runs[0] else f"{runs[0]['bytes'] / MB:.0f}"
            print(f"| {task} | `{call}` | {medians[task]:.3f} | {ratio} | {extra:.0f} | {lossless} | {size} |")
    awkward_round_trips(os.path.dirname(os.path.abspath(grids[0])))


if __name__ == "__main__":
    main()
