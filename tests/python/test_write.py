"""gridtally.write: the library's layout, round trips bit for bit, fewer digits."""
import gzip

import numpy as np
import pytest

import gridtally as gt

AWKWARD = [-0.0, 5e-324, 0.1 + 0.2, 1.7976931348623157e308, -1.7976931348623157e308, 1e-7, 123456789.125]


def bits(a):
    return np.asarray(a, dtype=np.float64).view(np.int64)


def test_round_trip_is_bit_for_bit(tmp_path):
    data = np.array(AWKWARD + [0.0]).reshape(2, 4)
    grid = gt.Grid(data, xllcorner=0.1 + 0.2, yllcorner=-1e-7, cellsize=1 / 3, nodata=5e-324)
    path = tmp_path / "awkward.asc"
    gt.write(path, grid)
    back = gt.read(path, strict=True)
    np.testing.assert_array_equal(bits(back.data), bits(data))
    assert back.header == grid.header


def test_a_gz_name_is_written_compressed(tmp_path):
    # As numpy.savetxt does: the text of a plain write, in one gzip member.
    grid = gt.Grid(np.random.default_rng(3).random((300, 200)) * 1000, cellsize=0.25, nodata=-1)
    gt.write(tmp_path / "plain.asc", grid)
    gt.write(tmp_path / "packed.asc.gz", grid)
    with gzip.open(tmp_path / "packed.asc.gz", "rb") as packed:
        assert packed.read() == (tmp_path / "plain.asc").read_bytes()
    assert gt.read(tmp_path / "packed.asc.gz").data.tobytes() == grid.data.tobytes()


def test_layout_and_digits(tmp_path):
    grid = gt.Grid(np.array([[0.1 + 0.2, -0.0], [1234567, 2.5]]), xllcorner=10, yllcorner=20, cellsize=0.5)
    path = tmp_path / "grid.asc"
    gt.write(path, grid, digits=3)
    assert path.read_text() == ("ncols 2\nnrows 2\nxllcorner       10\nyllcorner       20\ncellsize 0.5\n"
                                "NODATA_value -9999\n0.3 -0 \n1.23e+06 2.5 \n")
    gt.write(path, grid)
    assert path.read_text().splitlines()[-2:] == ["0.30000000000000004 -0 ", "1234567 2.5 "]
    for digits in (0, 18, 2.5):
        with pytest.raises(ValueError):
            gt.write(path, grid, digits=digits)


def test_fewer_digits_never_write_a_value_past_the_largest(tmp_path):
    # 1.7976931348623157e308 to three digits would be 1.8e+308, which reads back as
    # infinite: such a value is written with its shortest text instead.
    largest = np.finfo(np.float64).max
    data = np.array([[largest, -largest, 1.75e308, 1234.5678]])
    path = tmp_path / "largest.asc"
    gt.write(path, gt.Grid(data), digits=3)
    assert path.read_text().splitlines()[-1] == "1.7976931348623157e+308 -1.7976931348623157e+308 1.75e+308 1.23e+03 "
    np.testing.assert_array_equal(gt.read(path).data, [[largest, -largest, 1.75e308, 1230]])


def test_masked_cells_are_written_as_nodata(tmp_path):
    data = np.ma.MaskedArray([[1.0, 2.0]], mask=[[False, True]])
    path = tmp_path / "masked.asc"
    gt.write(path, gt.Grid(data, nodata=-1))
    np.testing.assert_array_equal(gt.read(path).data, [[1.0, -1.0]])


def test_unequal_sides_are_refused(tmp_path):
    source = tmp_path / "sides.asc"
    source.write_text("ncols 1\nnrows 1\ndx 1\ndy 2\n5\n")
    with pytest.raises(ValueError):
        gt.write(tmp_path / "out.asc", gt.read(source))


@pytest.mark.parametrize("placement", [{"cellsize": 0}, {"cellsize": -2.0}, {"cellsize": float("nan")},
                                       {"cellsize": float("inf")}, {"xllcorner": float("inf")},
                                       {"yllcorner": float("nan")}])
def test_a_placement_no_reader_reads_back_is_refused(tmp_path, placement):
    with pytest.raises(ValueError, match=next(iter(placement))):
        gt.Grid(np.ones((1, 1)), **placement)
    # A header changed after the grid was made is checked again when written.
    grid = gt.Grid(np.ones((1, 1)))
    for name, value in placement.items():
        for field in ("dx", "dy") if name == "cellsize" else (name,):
            setattr(grid.header, field, float(value))
    with pytest.raises(ValueError):
        gt.write(tmp_path / "out.asc", grid)
    assert not (tmp_path / "out.asc").exists()
