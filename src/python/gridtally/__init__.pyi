# The types of the package gridtally (PEP 561); checked against the module by
# stubtest (tests/python_stub_check.sh).
import os
from typing import Any, ClassVar, Iterator, Protocol, Union

import numpy as np
import numpy.typing as npt

__version__: str
__all__ = ["Grid", "Header", "Census", "GridFormatError", "read", "read_header", "census", "write", "__version__"]

class _BinaryReader(Protocol):
    def read(self, size: int = ..., /) -> bytes: ...

_Path = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]
# A path (gzip when it ends in .gz or starts as gzip does) or a binary file object.
_Source = Union[_Path, _BinaryReader]

class GridFormatError(ValueError):
    msg: str
    filename: str | None
    lineno: int | None
    def __init__(self, msg: str, filename: str | None = ..., lineno: int | None = ...) -> None: ...

class Header:
    ncols: int
    nrows: int
    xllcorner: float
    yllcorner: float
    dx: float
    dy: float
    nodata: float | None
    centred: bool
    __hash__: ClassVar[None]  # type: ignore[assignment]
    def __init__(
        self,
        ncols: int,
        nrows: int,
        xllcorner: float,
        yllcorner: float,
        dx: float,
        dy: float,
        nodata: float | None = ...,
        centred: bool = ...,
    ) -> None: ...
    def __eq__(self, other: object) -> bool: ...

class Grid:
    # float64, (nrows, ncols), the northern row first; a numpy.ma.MaskedArray
    # after read(..., masked=True).
    data: npt.NDArray[np.float64]
    header: Header
    def __init__(
        self,
        data: npt.ArrayLike,
        xllcorner: float = ...,
        yllcorner: float = ...,
        cellsize: float = ...,
        nodata: float | None = ...,
    ) -> None: ...
    @property
    def nodata(self) -> float | None: ...
    @property
    def transform(self) -> tuple[float, float, float, float, float, float]: ...
    @property
    def bounds(self) -> tuple[float, float, float, float]: ...

class Census:
    values: npt.NDArray[np.float64]
    counts: npt.NDArray[np.int64]
    nan_count: int
    def __init__(self, values: npt.NDArray[np.float64], counts: npt.NDArray[np.int64], nan_count: int) -> None: ...
    def __len__(self) -> int: ...
    def __iter__(self) -> Iterator[tuple[float, int]]: ...

def read_header(source: _Source, *, strict: bool = ...) -> Header: ...
def read(source: _Source, *, masked: bool = ..., strict: bool = ...) -> Grid: ...
def census(
    source: _Source | list[_Path] | tuple[_Path, ...] | npt.NDArray[Any] | Grid,
    *,
    skip_nodata: bool = ...,
    threads: int | None = ...,
) -> Census: ...
def write(path: _Path, grid: Grid, *, digits: int | None = ...) -> None: ...
