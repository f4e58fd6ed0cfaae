"""gridtally.read and read_header: against GDAL on real grids, and from every kind
of source."""
import gzip
import io
import os
import pathlib

import numpy as np
import pytest

import gridtally as gt
from conftest import real_grids

gdal = pytest.importorskip("osgeo.gdal", reason="GDAL's Python bindings are not installed")
gdal.UseExceptions()

GRID = "ncols 3\nnrows 2\nxllcenter 10.5\nyllcenter 20.5\ncellsize 1\nNODATA_value -9999\n1 -9999 3\n4 5 nan\n"


def gdal_grid(path):
    """GDAL's reading in Float64: (data, nodata, transform), or None where GDAL refuses."""
    try:
        dataset = gdal.OpenEx(path, open_options=["DATATYPE=Float64"])
        band = dataset.GetRasterBand(1)
        return band.ReadAsArray().astype(np.float64), band.GetNoDataValue(), dataset.GetGeoTransform()
    except RuntimeError:
        return None


@pytest.mark.parametrize("path", real_grids(), ids=os.path.basename)
def test_read_matches_gdal(path):
    reference = gdal_grid(path)
    if reference is None:
        pytest.skip("GDAL does not read this grid")
    data, nodata, transform = reference
    try:
        grid = gt.read(path)
    except gt.GridFormatError as error:
        pytest.skip(f"a header or cells that gridcensus refuses: {error}")
    assert grid.data.dtype == np.float64 and grid.data.flags.c_contiguous
    np.testing.assert_array_equal(grid.data, data)
    assert (grid.nodata is None) == (nodata is None)
    if nodata is not None:
        assert grid.nodata == pytest.approx(nodata, nan_ok=True)
    assert grid.transform == pytest.approx(transform)


def test_header_data_and_conventions(write_text):
    path = write_text("centred.asc", GRID)
    grid = gt.read(path)
    assert grid.header == gt.Header(3, 2, 10.0, 20.0, 1.0, 1.0, -9999.0, True)
    assert gt.read_header(path) == grid.header
    np.testing.assert_array_equal(grid.data, [[1, -9999, 3], [4, 5, np.nan]])
    assert grid.transform == (10.0, 1.0, 0.0, 22.0, 0.0, -1.0)
    assert grid.bounds == (10.0, 20.0, 13.0, 22.0)

    masked = gt.read(path, masked=True)
    assert isinstance(masked.data, np.ma.MaskedArray)
    np.testing.assert_array_equal(masked.data.mask, [[False, True, False], [False, False, False]])


def test_no_nodata_and_unequal_sides(write_text):
    grid = gt.read(write_text("sides.asc", "ncols 2\nnrows 1\ndx 2\ndy 3\n1 2\n"))
    assert grid.nodata is None and grid.header.dx == 2 and grid.header.dy == 3
    assert grid.transform == (0.0, 2.0, 0.0, 3.0, 0.0, -3.0)
    assert not gt.read(write_text("plain.asc", "ncols 1\nnrows 1\ncellsize 1\n7\n"), masked=True).data.mask.any()


def test_null_nodata_cells_are_gdals_nodata_cells(write_text):
    # GDAL gives such a grid a no-data value of its own; the cells it masks are
    # the NaN cells here, and the others read alike.
    path = write_text("null.asc", "ncols 3\nnrows 2\ncellsize 1\nNODATA_value null\nnull 2 null\n4 null 6\n")
    data, nodata, _ = gdal_grid(path)
    grid = gt.read(path, masked=True)
    assert np.isnan(grid.nodata)
    np.testing.assert_array_equal(grid.data.mask, data == nodata)
    np.testing.assert_array_equal(grid.data.compressed(), data[data != nodata])
    census = gt.census(path, skip_nodata=True)
    assert census.values.tolist() == [2.0, 4.0, 6.0] and census.nan_count == 0
    assert gt.census(path).nan_count == 3


def test_strict_reads_only_the_canonical_header(write_text):
    path = write_text("centred.asc", GRID)
    with pytest.raises(gt.GridFormatError):
        gt.read(path, strict=True)
    canonical = write_text("canonical.asc", GRID.replace("center", "corner").replace("nan", "6"))
    np.testing.assert_array_equal(gt.read(canonical, strict=True).data, gt.read(canonical).data)


def test_every_kind_of_source(write_text, tmp_path):
    path = write_text("grid.asc", GRID)
    expected = gt.read(path).data
    compressed = tmp_path / "grid.asc.gz"
    compressed.write_bytes(gzip.compress(GRID.encode()))

    class ReadOnly(io.RawIOBase):
        """A stream with read() alone, a few bytes at a time."""

        def __init__(self, data):
            self.data = io.BytesIO(data)

        def readable(self):
            return True

        def read(self, size=-1):
            return self.data.read(min(size, 5))

    class Named(io.BytesIO):
        def __init__(self, data, name):
            super().__init__(data)
            self.name = name

    sources = {
        "str": lambda: path,
        "pathlib": lambda: pathlib.Path(path),
        "gzip by name": lambda: compressed,
        "file object": lambda: open(path, "rb"),
        "gzip file object": lambda: open(compressed, "rb"),
        "gzip.open, named .gz, already inflated": lambda: gzip.open(compressed),
        "BytesIO": lambda: io.BytesIO(GRID.encode()),
        "plain bytes under a .gz name": lambda: Named(GRID.encode(), "grid.asc.gz"),
        "read alone": lambda: ReadOnly(GRID.encode()),
    }
    for name, source in sources.items():
        np.testing.assert_array_equal(gt.read(source()).data, expected, err_msg=name)
        assert gt.read_header(source()) == gt.read(path).header, name


def test_names_that_are_not_utf8_are_taken_as_the_file_system_gives_them(tmp_path):
    # Linux allows any bytes but "/" and NUL in a name; Python shows such a name as
    # a str with surrogates (os.fsdecode). Each form of it reaches the same file,
    # and a fault names the file as Python shows it.
    raw = os.path.join(os.fsencode(tmp_path), b"caf\xe9 \xff.asc")
    with open(raw, "wb") as f:
        f.write(GRID.encode())
    shown = os.fsdecode(raw)
    expected = gt.read(io.BytesIO(GRID.encode())).data
    for source in (shown, raw, pathlib.Path(shown)):
        np.testing.assert_array_equal(gt.read(source).data, expected)
        assert gt.read_header(source).ncols == expected.shape[1]
        assert list(gt.census(source)) == list(gt.census(expected))
        assert list(gt.census([source, source])) == [(v, 2 * n) for v, n in gt.census(expected)]
    with open(shown, "rb") as file:
        np.testing.assert_array_equal(gt.read(file).data, expected)
    gt.write(raw + b".gz", gt.Grid(expected))
    np.testing.assert_array_equal(gt.read(shown + ".gz").data, expected)
    with open(raw, "wb") as f:
        f.write(GRID.replace("4 5", "4 x").encode())
    for source in (shown, raw):
        with pytest.raises(gt.GridFormatError) as caught:
            gt.read(source)
        assert caught.value.filename == shown and str(caught.value).startswith(shown + ":8: ")
    missing = shown.replace(".asc", " missing.asc")
    with pytest.raises(FileNotFoundError) as caught:
        gt.read(missing)
    assert caught.value.filename == missing


def test_a_file_named_dash_is_that_file(write_text, tmp_path, monkeypatch):
    # Standard input is a file object (sys.stdin.buffer), never the name "-".
    write_text("-", GRID)
    monkeypatch.chdir(tmp_path)
    expected = gt.read(tmp_path / "-")
    np.testing.assert_array_equal(gt.read("-").data, expected.data)
    assert gt.read_header("-") == expected.header
    assert list(gt.census("-")) == list(gt.census(expected))
    assert list(gt.census(["-", "-"])) == [(v, 2 * n) for v, n in gt.census(expected)]
