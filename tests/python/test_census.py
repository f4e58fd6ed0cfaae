"""gridtally.census against numpy.unique under the library's rules: 0 and -0 one
value in the form met first column by column, NaN counted apart, no-data left out
on request."""
import io
import os

import numpy as np
import pytest

import gridtally as gt
from conftest import real_grids


def reference(tiles, skip_nodata=False):
    """np.unique over the tiles' cells column by column, tile after tile; each tile
    is (array, nodata)."""
    flat = np.concatenate([np.asarray(a, dtype=np.float64).reshape(-1, np.shape(a)[-1]).flatten(order="F")
                           for a, _ in tiles])
    left_out = np.zeros(flat.shape, dtype=bool)
    start = 0
    for a, nodata in tiles:
        part = flat[start:start + np.size(a)]
        if skip_nodata and nodata is not None:
            left_out[start:start + np.size(a)] = np.isnan(part) if np.isnan(nodata) else part == nodata
        start += np.size(a)
    nan = np.isnan(flat)
    kept = flat[~nan & ~left_out]
    values, counts = np.unique(kept, return_counts=True)
    zeros = kept[kept == 0]
    if len(zeros):
        values[values == 0] = zeros[0]
    return values, counts, int(np.count_nonzero(nan & ~left_out))


def check(census, expected):
    values, counts, nan_count = expected
    # Bit for bit, so the sign of a zero counts.
    np.testing.assert_array_equal(census.values.view(np.int64), values.view(np.int64))
    np.testing.assert_array_equal(census.counts, counts)
    assert census.values.dtype == np.float64 and census.counts.dtype == np.int64
    assert census.nan_count == nan_count
    assert len(census) == len(values)
    assert list(census) == list(zip(values.tolist(), counts.tolist()))


rng = np.random.default_rng(20261213)
ARRAYS = {
    "dem int16": rng.integers(1200, 1300, size=(60, 80)).astype(np.int16),
    "classes uint8": rng.integers(0, 6, size=(30, 7)).astype(np.uint8),
    "int64": rng.integers(-5, 5, size=(9, 11)),
    "float32 with NaN": np.where(rng.random((40, 50)) < 0.1, np.nan, rng.random((40, 50))).astype(np.float32),
    "all distinct": rng.random((100, 100)),
    "long double": (rng.random((10, 12)) * 1000).astype(np.longdouble),
    "+0 first column by column, -0 first row by row": np.array([[1, -0.0], [0.0, 1]]),
    "-0 first column by column": np.array([[-0.0, 0.0], [0.0, 2]]),
    "one row": np.array([3.0, -0.0, 0.0, np.inf, -np.inf, np.nan]),
}


@pytest.mark.parametrize("name", ARRAYS)
def test_array_census(name):
    check(gt.census(ARRAYS[name]), reference([(ARRAYS[name], None)]))


def zeros_apart(first, other):
    """Repeated and distinct values, large enough to be counted in four stretches of
    rows on four threads, with the zero `first` in the first column of the second
    stretch, and the zero `other` first row by row (row 0, second column) and near
    the top of the last stretch (row 4 of it, first column): column by column and
    in the whole grid, `first` comes first."""
    a = np.where(rng.random((2048, 128)) < 0.5, rng.random((2048, 128)), rng.integers(1, 50, size=(2048, 128)))
    a[a == 0] = 1
    a[600, 0] = first
    a[0, 1] = other
    a[1540, 0] = other
    return a


@pytest.mark.parametrize("first, other", [(-0.0, 0.0), (0.0, -0.0)])
def test_array_census_on_threads_keeps_the_zero_met_first_column_by_column(first, other):
    data = zeros_apart(first, other)
    expected = reference([(data, None)])
    assert np.signbit(expected[0][expected[0] == 0]) == [np.signbit(first)]
    for threads in (1, 2, 3, 4):
        check(gt.census(data, threads=threads), expected)


@pytest.mark.parametrize("nodata", [-9999.0, np.nan])
def test_grid_census_skips_its_nodata(nodata):
    data = np.where(rng.random((20, 30)) < 0.2, nodata, rng.integers(0, 9, size=(20, 30)))
    data[0, 0] = np.nan
    grid = gt.Grid(data, nodata=nodata)
    for skip in (False, True):
        check(gt.census(grid, skip_nodata=skip, threads=1), reference([(data, nodata)], skip))


def test_masked_cells_are_nodata_cells(tmp_path):
    data = rng.integers(-2, 3, size=(30, 40)).astype(np.float64)
    data[data == -2] = np.nan
    data[0, 0], data[5, 0] = -0.0, 0.0
    mask = rng.random(data.shape) < 0.3
    mask[0, 0], mask[5, 0] = True, False
    masked = np.ma.MaskedArray(data, mask=mask)
    # A value no cell holds stands for the masked cells in the reference.
    apart = 1e300
    check(gt.census(masked, skip_nodata=True), reference([(np.where(mask, apart, data), apart)], True))
    check(gt.census(masked), reference([(data, None)]))
    values = gt.census(masked, skip_nodata=True).values
    assert not np.signbit(values[values == 0]).any()
    # In a grid read with its no-data cells masked, both rules leave out the same cells,
    # NaN no-data included.
    for nodata in (-9999.0, np.nan):
        path = tmp_path / "masked.asc"
        gt.write(path, gt.Grid(np.where(mask, nodata, np.nan_to_num(data, nan=7.0)), nodata=nodata))
        grid = gt.read(path, masked=True)
        expected = reference([(gt.read(path).data, nodata)], True)
        check(gt.census(grid, skip_nodata=True), expected)
        check(gt.census(grid.data, skip_nodata=True), expected)


@pytest.mark.parametrize("path", real_grids(), ids=os.path.basename)
def test_path_census_counts_the_cells_read(path):
    try:
        grid = gt.read(path)
    except gt.GridFormatError:
        pytest.skip("a grid gridcensus refuses")
    for skip in (False, True):
        expected = reference([(grid.data, grid.nodata)], skip)
        check(gt.census(path, skip_nodata=skip), expected)
        with open(path, "rb") as file:
            check(gt.census(file, skip_nodata=skip), expected)


def test_tiles_are_counted_as_one_grid(tmp_path):
    first = np.array([[1.0, 0.0], [-5, 2]])
    second = np.array([[-0.0, 1.0], [7, 7]])
    paths = []
    for i, (data, nodata) in enumerate([(first, -5.0), (second, 7.0)]):
        paths.append(tmp_path / f"tile{i}.asc")
        gt.write(paths[-1], gt.Grid(data, nodata=nodata))
    for skip in (False, True):
        check(gt.census(paths, skip_nodata=skip), reference([(first, -5.0), (second, 7.0)], skip))
    check(gt.census([paths[1], paths[0]]), reference([(second, 7.0), (first, -5.0)]))


def test_bad_arguments():
    for skip in (False, True):
        with pytest.raises(TypeError):
            gt.census(np.array([[1 + 2j]]), skip_nodata=skip)
        with pytest.raises(TypeError):
            gt.census(np.ma.MaskedArray([[1 + 2j, 3]], mask=[[True, False]]), skip_nodata=skip)
    with pytest.raises(TypeError):
        gt.census([])
    with pytest.raises(ValueError):
        gt.census(np.zeros((2, 2)), threads=0)
    with pytest.raises(TypeError):
        gt.census(io.StringIO("ncols 1\nnrows 1\ncellsize 1\n1\n"))
