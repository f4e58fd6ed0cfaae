"""Long calls release the GIL, and Ctrl-C stops them with KeyboardInterrupt."""
import linecache
import os
import signal
import sys
import threading
import time

import numpy as np
import pytest

import gridtally as gt

# A generated grid large enough that its census is a long call.
CELLS = 4_000_000


class Watcher(threading.Thread):
    """Counts the times it sees the main thread inside the package's call to its
    compiled core: on the line that calls `inside` (as "_core.census_array");
    it waits a little between looks, so it never holds the GIL long. `action`
    runs once, at the first such sight."""

    def __init__(self, inside, action=None):
        super().__init__(daemon=True)
        self.inside = inside
        self.action = action
        self.sightings = 0
        self.done = threading.Event()
        self.main = threading.main_thread().ident

    def run(self):
        while not self.done.is_set():
            frame = sys._current_frames().get(self.main)
            line = "" if frame is None else linecache.getline(frame.f_code.co_filename, frame.f_lineno)
            if self.inside + "(" in line:
                self.sightings += 1
                if self.action is not None and self.sightings == 1:
                    self.action()
            time.sleep(0.001)


def test_census_releases_the_gil():
    data = np.random.default_rng(1).random((CELLS // 1000, 1000))
    watcher = Watcher("_core.census_array")
    watcher.start()
    try:
        gt.census(data, threads=1)
    finally:
        watcher.done.set()
        watcher.join()
    # Without the GIL given up, the watcher could look only before the call began.
    assert watcher.sightings >= 10


# The rows written before the FIFO's grid ends: far more than a reader gets through
# before Ctrl-C stops it, and a bound should it not stop.
ROWS_BOUND = 1_000_000


def endless_grid(fifo):
    """Writes a grid that ends only after ROWS_BOUND rows into the FIFO, until the
    reader goes."""
    block = ("1 " * 1000 + "\n").encode() * 100
    try:
        with open(fifo, "wb") as out:
            out.write(b"ncols 1000\nnrows 1000000000\ncellsize 1\n")
            for _ in range(ROWS_BOUND // 100):
                out.write(block)
    except (BrokenPipeError, OSError):
        pass


def test_ctrl_c_stops_a_census_of_an_endless_grid(tmp_path):
    fifo = str(tmp_path / "endless.asc")
    os.mkfifo(fifo)
    writer = threading.Thread(target=endless_grid, args=(fifo,), daemon=True)
    writer.start()
    watcher = Watcher("_core.census_paths", action=lambda: os.kill(os.getpid(), signal.SIGINT))
    watcher.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            gt.census(fifo)
    finally:
        watcher.done.set()
        watcher.join()
    writer.join()


def test_ctrl_c_stops_a_write_and_leaves_the_file_cut_short(tmp_path):
    # Values of 17 digits, so that the write is long enough for Ctrl-C to come
    # while it runs; stopped there, the file ends before its last cell.
    grid = gt.Grid(np.random.default_rng(2).random((2 * CELLS // 1000, 1000)))
    path = tmp_path / "stopped.asc"
    watcher = Watcher("_core.write", action=lambda: os.kill(os.getpid(), signal.SIGINT))
    watcher.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            gt.write(path, grid)
    finally:
        watcher.done.set()
        watcher.join()
    with pytest.raises(gt.GridFormatError, match="the grid ends after"):
        gt.read(path)
