"""Every exception the package raises, with its attributes; no library failure
reaches Python as an unknown exception."""
import errno
import gzip
import io
import os
import subprocess
import sys

import numpy as np
import pytest

import gridtally as gt

HEADER = "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n"
GRIDCENSUS = os.environ.get("GRIDCENSUS_EXE")

# (name, text, line of the fault)
FAULTS = [
    ("a bad cell", HEADER + "1 2\n3 x\n", 8),
    ("a bad first cell", HEADER + "1x 2\n3 4\n", 7),
    ("an early end", HEADER + "1 2\n3\n\n", 8),
    ("a bad header key", "ncols 2\nnrows2 2\ncellsize 1\n1 2 3 4\n", 2),
    ("a missing cell size", "ncols 2\nnrows 2\n1 2 3 4\n", 3),
    # Too short to hold its cells: read through a small block, not into an array of its size.
    ("a header of more cells than the file holds", "ncols 3\nnrows 40\ncellsize 1\n1 2 3 4\n", 4),
]


@pytest.mark.parametrize("name,text,line", FAULTS, ids=[f[0] for f in FAULTS])
def test_format_faults_name_file_and_line(write_text, name, text, line):
    path = write_text("bad.asc", text)
    messages = set()
    for call in (gt.read, gt.census, lambda p: gt.census([p])):
        with pytest.raises(gt.GridFormatError) as caught:
            call(path)
        assert isinstance(caught.value, ValueError)
        assert caught.value.filename == path and caught.value.lineno == line
        assert str(caught.value).startswith(f"{path}:{line}: ")
        messages.add(str(caught.value))
    assert len(messages) == 1, messages
    if GRIDCENSUS:
        # The message gridcensus gives, after its name.
        command = subprocess.run([GRIDCENSUS, path], capture_output=True, text=True)
        assert command.stderr == f"gridcensus: {messages.pop()}\n"
    with open(path, "rb") as file:
        with pytest.raises(gt.GridFormatError) as caught:
            gt.read(file)
        assert caught.value.filename == path and caught.value.lineno == line


# (name, text, line of the fault, the strict reader's message)
STRICT_FAULTS = [
    ("a key in capitals", HEADER.replace("ncols", "NCOLS") + "1 2\n3 4\n", 1,
     "File format error: expected to find ncols tag"),
    ("a centre for the corner", HEADER.replace("xllcorner", "xllcenter") + "1 2\n3 4\n", 3,
     "File format error: expected to find xllcorner tag"),
    ("a bad cell", HEADER + "1 2\n3 x\n", 8, 'File format error: cell value "x" at row 2, column 2 is not a number'),
    ("an early end", HEADER + "1 2\n3\n", 8, "Unexpected end of file found in TARCGISFileTools::LoadARCGISFile"),
]


@pytest.mark.parametrize("name,text,line,message", STRICT_FAULTS, ids=[f[0] for f in STRICT_FAULTS])
def test_strict_faults_give_the_strict_readers_messages(write_text, name, text, line, message):
    # As gridcensus --strict gives them, after the name as it names one of several
    # inputs; the line is in lineno.
    path = write_text("strict.asc", text)
    for call in (gt.read, gt.read_header) if line < 7 else (gt.read,):
        with pytest.raises(gt.GridFormatError) as caught:
            call(path, strict=True)
        assert str(caught.value) == f"{path}: {message}"
        assert caught.value.filename == path and caught.value.lineno == line
    if GRIDCENSUS:
        command = subprocess.run([GRIDCENSUS, "--strict", path], capture_output=True, text=True)
        assert command.stderr == message + "\n"


# A grid of 1000 columns, large enough to be read in parts on two threads or more,
# with a bad cell at each of the rows given.
PARTS_NCOLS = 1000
PARTS_NROWS = 4500


def grid_with_bad_rows(bad_rows):
    rows = ["1 " * PARTS_NCOLS + "\n"] * PARTS_NROWS
    for row in bad_rows:
        rows[row] = "1 " * (PARTS_NCOLS // 2) + "x " + "1 " * (PARTS_NCOLS // 2 - 1) + "\n"
    return f"ncols {PARTS_NCOLS}\nnrows {PARTS_NROWS}\ncellsize 1\n" + "".join(rows)


@pytest.mark.parametrize("bad_rows", [[2], [4400], [2, 4400]], ids=["early", "late", "early and late"])
def test_a_file_read_in_parts_names_the_first_fault_as_a_stream_does(write_text, bad_rows):
    path = write_text("parts.asc", grid_with_bad_rows(bad_rows))
    with pytest.raises(gt.GridFormatError) as in_parts:
        gt.read(path)
    with open(path, "rb") as file, pytest.raises(gt.GridFormatError) as streamed:
        gt.read(file)
    assert str(in_parts.value) == str(streamed.value)
    assert in_parts.value.lineno == streamed.value.lineno == 4 + bad_rows[0]


def test_a_file_too_short_for_its_header_is_a_format_fault(write_text):
    path = write_text("huge.asc", "ncols 100000000\nnrows 100000000\ncellsize 1\n1 2 3\n")
    with pytest.raises(gt.GridFormatError) as caught:
        gt.read(path)
    assert caught.value.lineno == 4


LYING_HEADER = b"ncols 100000000\nnrows 100000000\ncellsize 1\n1 2 3\n"


@pytest.mark.parametrize("kind", ["file object", "gzip"])
@pytest.mark.parametrize("call", [gt.read, gt.census], ids=["read", "census"])
def test_a_stream_too_short_for_cells_memory_could_not_hold_is_a_format_fault(tmp_path, kind, call):
    # 10^16 cells in rows of 10^8: neither an array of that size nor a block of
    # such rows can be had, and the stream's length is unknown until it is read;
    # its end comes first.
    if kind == "gzip":
        source = tmp_path / "huge.asc.gz"
        source.write_bytes(gzip.compress(LYING_HEADER))
    else:
        source = io.BytesIO(LYING_HEADER)
    with pytest.raises(gt.GridFormatError) as caught:
        call(source)
    assert caught.value.lineno == 4
    assert "ends after 3 of its 10000000000000000 cells" in str(caught.value)


@pytest.mark.skipif("libasan" in os.environ.get("LD_PRELOAD", ""), reason="the sanitizers need the address space")
def test_memory_that_cannot_be_had_is_a_memory_error_only_for_cells_that_are_there(tmp_path):
    # In a process of its own, with 24 MB of address space to spare: the 40 MB
    # array of 5M cells cannot be had. A stream that holds them all is out of
    # memory, as NumPy says; one that ends a cell early has its fault, as has a
    # header of 16 GB rows over three cells, by path or stream, read or counted.
    wide = tmp_path / "wide.asc"
    wide.write_bytes(b"ncols 2147483647\nnrows 3\ncellsize 1\n1 2 3\n")
    script = (
        "import io, resource, sys\n"
        "import gridtally as gt\n"
        "full = b'ncols 5000\\nnrows 1000\\ncellsize 1\\n' + b'1 ' * 5000000\n"
        "wide = sys.argv[1]\n"
        "calls = [(gt.read, lambda: io.BytesIO(full)), (gt.read, lambda: io.BytesIO(full[:-2])),\n"
        "         (gt.read, lambda: wide), (gt.read, lambda: open(wide, 'rb')),\n"
        "         (gt.census, lambda: wide), (gt.census, lambda: open(wide, 'rb'))]\n"
        "sources = [source() for _, source in calls]\n"
        "vm = next(int(l.split()[1]) for l in open('/proc/self/status') if l.startswith('VmSize:')) << 10\n"
        "resource.setrlimit(resource.RLIMIT_AS, (vm + (24 << 20), vm + (24 << 20)))\n"
        "for (call, _), source in zip(calls, sources):\n"
        "    try:\n"
        "        call(source)\n"
        "        print('no failure')\n"
        "    except Exception as e:\n"
        "        print(type(e).__name__, getattr(e, 'lineno', '(1000, 5000)' in str(e)))\n"
    )
    done = subprocess.run([sys.executable, "-c", script, str(wide)], capture_output=True, text=True)
    # NumPy's MemoryError names the array's shape.
    assert done.stdout.split("\n") == ["MemoryError True"] + ["GridFormatError 4"] * 5 + [""], done.stderr


def test_files_that_cannot_be_read(tmp_path):
    missing = str(tmp_path / "missing.asc")
    present = tmp_path / "present.asc"
    present.write_text(HEADER + "1 2\n3 4\n")
    for call in (gt.read, gt.read_header, gt.census, lambda p: gt.census([present, p])):
        with pytest.raises(FileNotFoundError) as caught:
            call(missing)
        assert caught.value.filename == missing and caught.value.errno == errno.ENOENT
    with pytest.raises(IsADirectoryError) as caught:
        gt.read(tmp_path)
    assert caught.value.filename == str(tmp_path)
    damaged = tmp_path / "damaged.asc.gz"
    cells = " ".join(str(v) for v in np.random.default_rng(5).integers(0, 10**6, 5000))
    compressed = gzip.compress(f"ncols 5000\nnrows 1\ncellsize 1\n{cells}\n".encode())
    damaged.write_bytes(compressed[: len(compressed) // 2])
    with pytest.raises(OSError) as caught:
        gt.read(damaged)
    assert "Unable to decompress" in str(caught.value)
    with pytest.raises(FileNotFoundError) as caught:
        gt.write(tmp_path / "no" / "such" / "folder.asc", gt.Grid(np.zeros((1, 1))))
    assert caught.value.filename == str(tmp_path / "no" / "such" / "folder.asc")


def test_a_name_holding_a_nul_is_refused_as_open_refuses_it(tmp_path):
    # The name must not end at the NUL: "a\0b" is not the file "a".
    (tmp_path / "a").write_text(HEADER + "1 2\n3 4\n")
    for name in (str(tmp_path / "a") + "\0b", os.fsencode(tmp_path / "a") + b"\0b"):
        for call in (gt.read, gt.read_header, gt.census, lambda p: gt.census([p]),
                     lambda p: gt.write(p, gt.Grid(np.zeros((1, 1))))):
            with pytest.raises(ValueError, match="embedded null byte"):
                call(name)
    assert not (tmp_path / "a").read_text().startswith("ncols 1")


@pytest.mark.parametrize("threads", [0, -1, 1025, 10**20, 1.5, True, "2"])
def test_thread_counts_out_of_bounds(threads):
    with pytest.raises(ValueError, match="from 1 to 1024"):
        gt.census(np.zeros((2, 2)), threads=threads)


def test_wrong_kinds_of_source():
    with pytest.raises(TypeError):
        gt.read(io.StringIO(HEADER + "1 2\n3 4\n"))
    with pytest.raises(TypeError):
        gt.read(42)
    with pytest.raises(ValueError):
        gt.Grid(np.zeros(3))
