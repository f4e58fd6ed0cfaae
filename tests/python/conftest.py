"""Shared fixtures of the Python package's tests: the grids of tests/data and of
the shared folder of real grids, and GDAL where its Python bindings are installed."""
import glob
import os

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
DATA_DIR = os.environ.get("GRIDTALLY_DATA_DIR", os.path.join(HERE, "..", "data"))
REALWORLD_DIR = os.environ.get("GRIDTALLY_REALWORLD_DIR", os.path.join(HERE, "..", "..", "..", "shared", "realworld"))


def real_grids():
    """Every .asc of tests/data and of the shared folder (when it is there)."""
    return sorted(glob.glob(os.path.join(DATA_DIR, "*.asc")) + glob.glob(os.path.join(REALWORLD_DIR, "*.asc")))


@pytest.fixture
def write_text(tmp_path):
    """Writes a text file in the test's folder and gives its path."""

    def write(name, text):
        path = tmp_path / name
        path.write_bytes(text.encode() if isinstance(text, str) else text)
        return str(path)

    return write
