"""Read, count and write ESRI ASCII grids from Python.

Conventions: ``Grid.data`` is a float64 array of shape (nrows, ncols), C-contiguous,
with the northern row first (the file's order, as rasterio gives it); use
``numpy.flipud`` for readers that want the southern row first. Corners are the
outer corners of the cells, whatever the file gave (``Header.centred`` says
whether it gave centres). No-data is held three ways: the value itself in
``data`` (``Grid.nodata``, None when the file has none), a mask with
``read(..., masked=True)``, or left out of a census with ``skip_nodata=True``.

The GIL is released while grids are read, counted and written; Ctrl-C stops a
long call and raises KeyboardInterrupt.
"""

import math
import numbers
import os

import numpy as np


class GridFormatError(ValueError):
    """A fault in a grid's text: the message names the file and line, as
    gridcensus does ("NAME:LINE: what was found"). ``filename`` is the file as it
    was given (or the file object's name), ``lineno`` the line from 1, or None
    when it is not known."""

    def __init__(self, msg, filename=None, lineno=None):
        super().__init__(msg)
        self.msg = msg
        self.filename = filename
        self.lineno = lineno

    def __reduce__(self):
        return (type(self), (self.msg, self.filename, self.lineno))


from . import _core  # noqa: E402  (the core raises GridFormatError, defined above)

_core._set_format_error(GridFormatError)

__version__ = _core.__version__

__all__ = ["Grid", "Header", "Census", "GridFormatError", "read", "read_header", "census", "write", "__version__"]


class Header:
    """A grid's header in canonical form: the extent in cells, the south-western
    corner of the outer cell edges, the cell's width ``dx`` and height ``dy``, the
    no-data value or None, and ``centred``: whether the file gave the centre of
    the south-western cell rather than its corner."""

    __slots__ = ("ncols", "nrows", "xllcorner", "yllcorner", "dx", "dy", "nodata", "centred")

    def __init__(self, ncols, nrows, xllcorner, yllcorner, dx, dy, nodata=None, centred=False):
        self.ncols = int(ncols)
        self.nrows = int(nrows)
        self.xllcorner = float(xllcorner)
        self.yllcorner = float(yllcorner)
        self.dx = float(dx)
        self.dy = float(dy)
        self.nodata = None if nodata is None else float(nodata)
        self.centred = bool(centred)

    def __eq__(self, other):
        if not isinstance(other, Header):
            return NotImplemented
        return all(_same(getattr(self, k), getattr(other, k)) for k in self.__slots__)

    __hash__ = None

    def __repr__(self):
        fields = ", ".join(f"{k}={getattr(self, k)!r}" for k in self.__slots__)
        return f"Header({fields})"


def _check_placement(header, sizes=("dx", "dy")):
    """Refuses a cell size or corner that no reader of the format reads back;
    ``sizes`` names the header's sizes as the caller gave them."""
    for name, size in zip(sizes, (header.dx, header.dy)):
        if not (math.isfinite(size) and size > 0):
            raise ValueError(f"{name} must be finite and above 0, not {size!r}")
    for name in ("xllcorner", "yllcorner"):
        corner = getattr(header, name)
        if not math.isfinite(corner):
            raise ValueError(f"{name} must be finite, not {corner!r}")


def _same(a, b):
    """Equal, NaN equal to NaN (a no-data value may be NaN)."""
    if isinstance(a, float) and isinstance(b, float) and a != a and b != b:
        return True
    return a == b


class Grid:
    """A grid held in memory: ``data`` (float64, (nrows, ncols), northern row
    first), its corner, cell size and no-data value."""

    __slots__ = ("data", "header")

    def __init__(self, data, xllcorner=0, yllcorner=0, cellsize=1, nodata=None):
        if np.ma.isMaskedArray(data):
            if nodata is None:
                nodata = _core.DEFAULT_NODATA
            data = np.ma.filled(data.astype(np.float64), nodata)
        array = np.ascontiguousarray(data, dtype=np.float64)
        if array.ndim != 2:
            raise ValueError(f"a grid's data has two dimensions (nrows, ncols), not {array.ndim}")
        self.data = array
        self.header = Header(array.shape[1], array.shape[0], xllcorner, yllcorner, cellsize, cellsize, nodata)
        _check_placement(self.header, ("cellsize", "cellsize"))

    @classmethod
    def _from_file(cls, data, header):
        grid = cls.__new__(cls)
        grid.data = data
        grid.header = header
        return grid

    @property
    def nodata(self):
        """The no-data value, or None when the grid has none."""
        return self.header.nodata

    @property
    def transform(self):
        """GDAL's geotransform: (x_west, dx, 0.0, y_north, 0.0, -dy)."""
        h = self.header
        return (h.xllcorner, h.dx, 0.0, h.yllcorner + h.nrows * h.dy, 0.0, -h.dy)

    @property
    def bounds(self):
        """(west, south, east, north)."""
        h = self.header
        return (h.xllcorner, h.yllcorner, h.xllcorner + h.ncols * h.dx, h.yllcorner + h.nrows * h.dy)

    def __repr__(self):
        return f"Grid(shape={self.data.shape}, header={self.header!r})"


class Census:
    """The cells of each distinct value: ``values`` (float64, ascending, no NaN)
    and ``counts`` (int64), with the NaN cells counted apart in ``nan_count``.
    0 and -0 are one value, in the form met first column by column. ``len()`` is
    the number of values; iteration gives (value, count) pairs, NaN left out."""

    __slots__ = ("values", "counts", "nan_count")

    def __init__(self, values, counts, nan_count):
        self.values = values
        self.counts = counts
        self.nan_count = int(nan_count)

    def __len__(self):
        return len(self.values)

    def __iter__(self):
        return zip(self.values.tolist(), self.counts.tolist())

    def __repr__(self):
        return f"Census({len(self)} values, nan_count={self.nan_count})"


def _path(source):
    """The path of a str, bytes or os.PathLike source, as the bytes the file system
    takes (os.fsencode: a name that is not UTF-8 reaches the core as it is); None
    for anything else. A NUL is refused as open() refuses it, rather than letting
    the name end there. The core reads "-" as standard input, as gridcensus does;
    here it is the file of that name, as open() takes it (standard input is
    sys.stdin.buffer, a file object)."""
    if isinstance(source, (str, bytes, os.PathLike)):
        path = os.fsencode(source)
        if b"\0" in path:
            raise ValueError("embedded null byte")
        return os.path.join(os.curdir.encode(), path) if path == b"-" else path
    return None


def _file_name(file):
    """What a file object is called in messages, as bytes for the core."""
    name = getattr(file, "name", None)
    if isinstance(name, (str, bytes, os.PathLike)):
        return os.fsencode(name)
    return b"<file object>"


def _opened(source):
    """(source for the core, name for messages): a path as bytes, or a binary file
    object, which is read as a stream."""
    path = _path(source)
    if path is not None:
        return path, path
    if hasattr(source, "read"):
        return source, _file_name(source)
    raise TypeError(f"a path or a binary file object is needed, not {type(source).__name__}")


def _header(fields):
    return Header(**fields)


def read_header(source, *, strict=False):
    """The header of the grid at ``source`` (a path, with or without .gz, or a
    binary file object), without reading its cells."""
    core_source, name = _opened(source)
    return _header(_core.read_header(core_source, name, bool(strict)))


def read(source, *, masked=False, strict=False):
    """Reads the grid at ``source``: a str, bytes or os.PathLike path (gzip when it ends in
    .gz or starts as gzip does) or a binary file object, streamed. Every header
    variant gridcensus reads is read; ``strict=True`` reads only the canonical six
    key lines. With ``masked=True``, ``data`` is a numpy.ma.MaskedArray with the
    no-data cells masked."""
    core_source, name = _opened(source)
    data, fields = _core.read(core_source, name, bool(strict))
    grid = Grid._from_file(data, _header(fields))
    if masked:
        grid.data = np.ma.MaskedArray(data, mask=_nodata_mask(data, grid.nodata))
    return grid


def _nodata_mask(data, nodata):
    if nodata is None:
        return np.zeros(data.shape, dtype=bool)
    if nodata != nodata:
        return np.isnan(data)
    return data == nodata


def _threads(threads):
    if threads is None:
        return _core.HARDWARE_THREADS
    if isinstance(threads, bool) or not isinstance(threads, numbers.Integral) or not 1 <= threads <= _core.MAX_THREADS:
        raise ValueError(f"threads must be a whole number from 1 to {_core.MAX_THREADS}, not {threads!r}")
    return int(threads)


def census(source, *, skip_nodata=False, threads=None):
    """Counts the cells of each distinct value of ``source``: a path or binary file
    object as for read(), a list of paths (the tiles of one grid, counted as
    gridcensus counts them), a numpy array of any real dtype, or a Grid. Values are
    counted as the float64 they convert to (an integer beyond 2**53 or a long
    double may share one with its neighbours). NaN cells are counted apart;
    ``skip_nodata=True`` leaves out the no-data cells: those of the grid's no-data
    value, and the masked cells of a numpy.ma.MaskedArray (a plain array has
    none). ``threads`` bounds the threads used (all the machine runs at once by
    default)."""
    threads = _threads(threads)
    skip = bool(skip_nodata)
    if isinstance(source, Grid):
        result = _census_array(source.data, source.nodata, skip, threads)
    elif isinstance(source, np.ndarray):
        result = _census_array(source, None, skip, threads)
    elif isinstance(source, (list, tuple)):
        paths = [_path(p) for p in source]
        if not paths or any(p is None for p in paths):
            raise TypeError("a list of tiles is a non-empty list of paths")
        result = _core.census_paths(paths, skip, threads)
    else:
        core_source, name = _opened(source)
        if isinstance(core_source, bytes):
            result = _core.census_paths([core_source], skip, threads)
        else:
            result = _core.census_source(core_source, name, skip, threads)
    return Census(*result)


def _census_array(array, nodata, skip, threads):
    mask = np.ma.getmaskarray(array) if np.ma.isMaskedArray(array) else None
    array = np.ma.getdata(array)
    if not (np.issubdtype(array.dtype, np.floating) or np.issubdtype(array.dtype, np.integer)
            or array.dtype == np.bool_):
        raise TypeError(f"an array of real numbers is needed, not {array.dtype}")
    masked_cells = 0
    if skip and mask is not None and mask.any():
        # The masked cells are no-data cells: made NaN in a copy, they stay in
        # their places (the zero met first is still met first) and are taken back
        # out of the NaN cells, unless the no-data rule leaves NaN out already.
        array = np.where(mask, np.nan, array.astype(np.float64))
        if nodata is None or nodata == nodata:
            masked_cells = int(np.count_nonzero(mask))
    if array.dtype.itemsize > np.dtype(np.float64).itemsize:
        array = array.astype(np.float64)  # long double: counted as the doubles it rounds to
    if array.ndim != 2:
        array = array.reshape(1, -1) if array.ndim < 2 else array.reshape(-1, array.shape[-1])
    values, counts, nan_count = _core.census_array(np.ascontiguousarray(array), nodata, skip, threads)
    return values, counts, nan_count - masked_cells


def write(path, grid, *, digits=None):
    """Writes ``grid`` to ``path`` in the library's layout: the six canonical
    header lines, then a line per row from the northern one. Cells are written
    with the fewest digits, six or more, that read back bit for bit, or with
    ``digits`` significant digits (1 to 17); a finite value whose ``digits`` would
    read back as infinite (1.7976931348623157e308 as 1.8e+308) is written with its
    shortest text instead. The header always reads back bit for bit. A grid without
    no-data value is written with the library's default, -9999. A path ending in
    .gz is written gzip-compressed, as numpy.savetxt does."""
    target = _path(path)
    if target is None:
        raise TypeError(f"a path is needed, not {type(path).__name__}")
    if not isinstance(grid, Grid):
        raise TypeError(f"a gridtally.Grid is needed, not {type(grid).__name__}")
    h = grid.header
    _check_placement(h)
    if h.dx != h.dy:
        raise ValueError(f"the grid's cells are not square (dx {h.dx!r}, dy {h.dy!r}): the layout has one cellsize")
    if digits is None:
        digits = _core.ROUND_TRIP
    elif isinstance(digits, bool) or not isinstance(digits, numbers.Integral) or not 1 <= digits <= 17:
        raise ValueError(f"digits must be a whole number from 1 to 17, not {digits!r}")
    data = grid.data
    nodata = h.nodata
    if np.ma.isMaskedArray(data):
        if nodata is None:
            nodata = _core.DEFAULT_NODATA
        data = np.ma.filled(data, nodata)
    _core.write(target, np.ascontiguousarray(data, dtype=np.float64), h.xllcorner, h.yllcorner, h.dx, nodata,
                int(digits))
