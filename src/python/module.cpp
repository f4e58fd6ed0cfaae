// gridtally._core: the compiled core of the Python package gridtally. The
// package's __init__.py turns Python's many forms of a source into the few this
// module takes (a path as str, a binary file object, a list of paths, a
// C-contiguous array) and builds the Python objects; everything here reads,
// counts and writes with the GIL released.

#include <fcntl.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "GridTallyVersion.h"
#include "TCellCensus.h"
#include "TFileMessages.h"
#include "TGridCells.h"
#include "TGridFault.h"
#include "TInputCensus.h"
#include "TMap.h"
#include "TMergedCensus.h"
#include "TPythonSource.h"
#include "TTaskGroup.h"
#include "TTileCensus.h"
#include "TWriteAhead.h"

namespace py = pybind11;

namespace {
// How often a long call without the GIL looks for a pending Ctrl-C: well within
// the second it may take to stop.
constexpr std::chrono::milliseconds kSignalInterval{100};
// The cells read at a time when a grid is read through a block of its own, to
// meet the fault of a text too short for its header (ReadThrough): 8 MB of
// doubles, whole rows or not, so that a header of absurdly long rows asks for no
// absurd block.
constexpr long long kBlockCells = 1LL << 20;
// An array's census takes a thread for this many cells or more: half a megabyte
// of doubles, a millisecond or so of counting, against the tens of microseconds
// a thread and a census of its own take to start.
constexpr long long kMinStretchCells = 1LL << 16;
// Walks of this many values or more are walked on several threads, as
// gridcensus's printer walks them (kSharedLinesFrom in TResultPrinter).
constexpr std::size_t kSharedWalkFrom = std::size_t{1} << 18;
// A walk looks for Ctrl-C after this many values: a millisecond or so of walking,
// so the look (a read of the clock) costs nothing against it.
constexpr std::size_t kValuesPerStopLook = std::size_t{1} << 16;
// Between a file's name and a line number, and after them, as gridcensus writes.
const char kLineSeparator = ':';
const char* const kAfterName = ": ";

// gridtally.GridFormatError, handed over by __init__.py at import.
py::object& FormatErrorType() {
  static py::object* type = new py::object();  // lives as long as the interpreter
  return *type;
}

// Looks for a pending Ctrl-C, taking the GIL for it at most every kSignalInterval,
// from code that runs without the GIL; a Python exception from a signal handler
// is thrown as pybind11::error_already_set. Only the main thread sees signals.
class TSignalCheck {
 public:
  void operator()() {
    const auto now = std::chrono::steady_clock::now();
    if (now - MbrLast < kSignalInterval) return;
    MbrLast = now;
    py::gil_scoped_acquire gil;
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
  }
  std::function<void(unsigned long long)> OnRead() {
    return [this](unsigned long long) { (*this)(); };
  }
  // The same as a step of work shared out by the library (TTaskGroup::TStep).
  std::function<void()> Step() {
    return [this] { (*this)(); };
  }

 private:
  std::chrono::steady_clock::time_point MbrLast = std::chrono::steady_clock::now();
};

// Thrown into the other tasks of a call when the caller's has stopped.
struct TCancelled {};

// Looks for Ctrl-C from task `task` of a TTaskGroup: task 0, on the caller's
// thread, asks `signals` and tells the others through `stopped` when it stops;
// the others stop (TCancelled) once it has.
void LookForStop(unsigned task, TSignalCheck& signals, std::atomic<bool>& stopped) {
  if (task != 0) {
    if (stopped.load(std::memory_order_relaxed)) throw TCancelled{};
    return;
  }
  try {
    signals();
  } catch (...) {
    stopped = true;
    throw;
  }
}

// The errno that opening `name` meets now, to tell why the library could not;
// 0 when it opens.
int OpenErrno(const std::string& name, bool forWriting) {
  struct stat info;
  if (::stat(name.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return EISDIR;
    const int fd = ::open(name.c_str(), forWriting ? O_WRONLY : O_RDONLY);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
  }
  const int missing = errno;
  if (!forWriting) return missing;
  const std::size_t slash = name.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
  if (::access(folder.c_str(), W_OK) != 0) return errno;
  return 0;
}

// A text of the library's that may hold a file's name, as Python shows such names:
// names come from __init__.py as the file system's bytes (os.fsencode), and are
// decoded back as os.fsdecode does, so that one that is not UTF-8 reads as the
// str that Python gave.
py::str FileText(const std::string& text) {
  PyObject* const decoded = PyUnicode_DecodeFSDefaultAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
  if (decoded == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(decoded);
}

// What a call does with its file, for the message of a failure.
enum class TUse {
  Read,        // every header variant: gridcensus's messages
  StrictRead,  // the canonical header: gridtally's messages, as gridcensus --strict gives them
  Write,
};

[[noreturn]] void RaiseFormatError(const TGridFault& fault, const std::string& name, TUse use) {
  // gridcensus's message for the fault of an input, "NAME:LINE: what was found";
  // for a strict read, and for a fault of no known line, the reader's own message
  // as gridcensus --strict gives it, after the name as it names one of several
  // inputs ("NAME: File format error: ..."). The line is then in `lineno` alone.
  const bool lineKnown = fault.line > 0;
  std::string message;
  if (lineKnown && use != TUse::StrictRead) {
    message = name + kLineSeparator + std::to_string(fault.line) + kAfterName + fault.What();
  } else {
    TGridFault unplaced = fault;
    unplaced.line = 0;
    message = name + kAfterName + unplaced.ReaderMessage();
  }
  const py::object lineno = lineKnown ? py::object(py::int_(fault.line)) : py::object(py::none());
  const py::object error = FormatErrorType()(FileText(message), FileText(name), lineno);
  PyErr_SetObject(FormatErrorType().ptr(), error.ptr());
  throw py::error_already_set();
}

// A library failure of a file as an OSError: for a file that could not be opened,
// the subclass its errno names (FileNotFoundError, PermissionError, ...) with the
// file's name, else OSError with the library's message.
[[noreturn]] void RaiseOSError(const std::string& message, TUse use) {
  const bool forWriting = use == TUse::Write;
  const std::string openFailed = kUnableToOpenFile;
  if (message.compare(0, openFailed.size(), openFailed) == 0) {
    const std::string name = message.substr(openFailed.size());
    const int error = OpenErrno(name, forWriting);
    if (error != 0) {
      const py::object raised =
          py::module_::import("builtins").attr("OSError")(error, FileText(message), FileText(name));
      PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(raised.ptr())), raised.ptr());
      throw py::error_already_set();
    }
  }
  PyErr_SetObject(PyExc_OSError, FileText(message).ptr());
  throw py::error_already_set();
}

// Runs `work` (which releases the GIL itself) and turns the library's failures
// into Python's: a fault of the text of `name` into GridFormatError, a failure of
// a file into OSError. Python's own exceptions and std::bad_alloc (MemoryError)
// pass as they are.
template <class Work>
auto Guarded(const std::string& name, TUse use, Work&& work) -> decltype(work()) {
  try {
    return work();
  } catch (const TGridFault& fault) {
    RaiseFormatError(fault, name, use);
  } catch (const std::string& message) {
    RaiseOSError(message, use);
  }
}

TUse ReadUse(bool strict) { return strict ? TUse::StrictRead : TUse::Read; }

TGridCells::THeaderForm Form(bool strict) {
  return strict ? TGridCells::THeaderForm::Canonical : TGridCells::THeaderForm::Variants;
}

// The header as __init__.py builds gridtally.Header from it.
py::dict HeaderDict(const TGridHeader& h) {
  py::dict d;
  d["ncols"] = h.ncols;
  d["nrows"] = h.nrows;
  d["xllcorner"] = h.xllcorner;
  d["yllcorner"] = h.yllcorner;
  d["dx"] = h.dx;
  d["dy"] = h.dy;
  d["nodata"] = h.hasNoData ? py::object(py::float_(h.nodata)) : py::object(py::none());
  d["centred"] = h.Centred();
  return d;
}

// A reader of a path or of a file object, made and used without the GIL; the
// file object's source is made with it.
struct TOpened {
  std::unique_ptr<TPythonSource> source;
  std::unique_ptr<TGridCells::TReader> reader;
  std::string name;
  TUse use = TUse::Read;
};

void OpenSource(TOpened& opened, const py::object& source, const std::string& name, bool strict,
                TSignalCheck& signals) {
  opened.name = name;
  opened.use = ReadUse(strict);
  if (py::isinstance<py::bytes>(source)) {
    const std::string path = source.cast<std::string>();
    Guarded(name, opened.use, [&] {
      py::gil_scoped_release release;
      opened.reader = std::make_unique<TGridCells::TReader>(path, Form(strict), signals.OnRead());
    });
  } else {
    opened.source = std::make_unique<TPythonSource>(source);
    Guarded(name, opened.use, [&] {
      py::gil_scoped_release release;
      opened.reader = std::make_unique<TGridCells::TReader>(*opened.source, name, Form(strict));
    });
  }
}

py::dict ReadHeader(const py::object& source, const std::string& name, bool strict) {
  TSignalCheck signals;
  TOpened opened;
  OpenSource(opened, source, name, strict, signals);
  return HeaderDict(opened.reader->Header());
}

// Asks that the pages of a new array be small ones. NumPy asks for huge pages for
// large arrays, and on virtual machines that hand freed memory back to their host
// a huge page is often zeroed at many times the cost of its 512 small ones: 76 MB
// took 0.015 to 0.22 s in huge pages against a steady 0.027 to 0.040 s in small
// ones (bench/RESULTS-python.md). Advice only: a failure changes nothing.
void AskSmallPages(void* data, std::size_t bytes) {
#if defined(MADV_NOHUGEPAGE)
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) / page * page;
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_NOHUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

// Reads the grid through a block of kBlockCells cells, whose pages are touched
// only as far as cells are read, so that a text that ends before its header's
// cells, or holds a bad one, raises its GridFormatError without memory for all of
// them. Returns when every cell was read.
void ReadThrough(TOpened& opened) {
  Guarded(opened.name, opened.use, [&] {
    py::gil_scoped_release release;
    TGridCells::TReader& reader = *opened.reader;
    const long long cells = reader.Header().Cells();
    const std::unique_ptr<double[]> block(new double[static_cast<std::size_t>(std::min(kBlockCells, cells))]);
    for (long long first = 0; first < cells; first += kBlockCells)
      reader.ReadCells(block.get(), std::min(kBlockCells, cells - first));
  });
}

// The grid's cells go straight into the array's memory.
py::tuple Read(const py::object& source, const std::string& name, bool strict) {
  TSignalCheck signals;
  TOpened opened;
  OpenSource(opened, source, name, strict, signals);
  const TGridHeader& h = opened.reader->Header();
  if (!opened.reader->MayHoldAllCells()) {
    // The file is too short for its header: read to the fault where it ends
    // rather than allocate for cells that are not there.
    ReadThrough(opened);
    assert(false && "a file too short for its cells ends before the last");
  }
  py::array_t<double> cells;
  std::unique_ptr<py::error_already_set> outOfMemory;
  try {
    cells = py::array_t<double>({static_cast<py::ssize_t>(h.nrows), static_cast<py::ssize_t>(h.ncols)});
  } catch (py::error_already_set& error) {
    if (!error.matches(PyExc_MemoryError)) throw;
    outOfMemory = std::make_unique<py::error_already_set>(std::move(error));
  }
  if (outOfMemory) {
    // A stream's length is unknown: one that ends before its cells, or holds a bad
    // one, has that fault; one that holds them all is out of memory, as NumPy
    // said, naming the array's size.
    ReadThrough(opened);
    throw py::error_already_set(std::move(*outOfMemory));
  }
  double* const into = cells.mutable_data();
  AskSmallPages(into, static_cast<std::size_t>(cells.nbytes()));
  Guarded(name, opened.use, [&] {
    py::gil_scoped_release release;
    opened.reader->ReadRows(into, h.nrows);
  });
  return py::make_tuple(cells, HeaderDict(h));
}

// Hands a buffer of `size` values to NumPy without a copy: the array's base owns it.
template <class T>
py::array_t<T> ToArray(std::unique_ptr<T[]> values, std::size_t size) {
  T* const owned = values.release();
  py::capsule base(owned, [](void* p) { delete[] static_cast<T*>(p); });
  return py::array_t<T>({static_cast<py::ssize_t>(size)}, {sizeof(T)}, owned, base);
}

// A census as the package's Census takes it: values ascending without NaN, their
// counts, and the NaN cells. The buffers are made for an upper bound of the values
// and left as the C++ runtime gives them: the pages beyond those written (and the
// one stretch that Walk's TWriteAhead maps ahead of them) are never touched and
// cost no memory.
struct TCounted {
  std::unique_ptr<double[]> values;
  std::unique_ptr<std::int64_t[]> counts;
  std::size_t size = 0;
  long long nanCount = 0;

  explicit TCounted(std::size_t capacity)
      : values(new double[capacity]), counts(new std::int64_t[capacity]), MbrCapacity(capacity) {}
  void Add(double value, long long count) {
    assert(size < MbrCapacity && "the census's bound holds every value");
    values[size] = value;
    counts[size] = count;
    ++size;
  }
  py::tuple ToPython() && {
    return py::make_tuple(ToArray(std::move(values), size), ToArray(std::move(counts), size), nanCount);
  }

 private:
  std::size_t MbrCapacity;
};

// The no-data rule of one grid's census: which cells `skip_nodata` leaves out.
struct TLeftOut {
  bool skipNoData;
  bool hasNoData;
  double nodata;
  bool operator()(double value) const { return TTileCensus::LeftOut(value, skipNoData, hasNoData, nodata); }
};

// Walks a census into a TCounted. A long walk is cut into stretches walked on
// `threads` threads at once, as gridcensus's printer walks it, looking for Ctrl-C
// every kValuesPerStopLook values; each writes its values where an upper bound of
// the stretches before it ends, and the values are then closed up in order (no
// move at all when the bounds are exact, as for values that each part holds
// alone).
TCounted Walk(TMergedCensus& census, unsigned threads, const TLeftOut& leftOut, TSignalCheck& signals) {
  census.Finish();
  const std::size_t stretchCount = census.Items() < kSharedWalkFrom ? 1 : std::max(threads, 1u);
  const std::vector<TCellCensus::TStretch> stretches = census.Cut(stretchCount);
  std::vector<std::size_t> starts(stretches.size() + 1, 0);
  for (std::size_t i = 0; i < stretches.size(); ++i) starts[i + 1] = starts[i] + census.Items(stretches[i]);
  TCounted counted(starts.back());
  if (!leftOut(std::nan(""))) counted.nanCount = census.NaNCount();
  std::vector<std::size_t> walked(stretches.size(), 0);
  std::atomic<bool> stopped{false};
  TTaskGroup::Run(static_cast<unsigned>(stretches.size()), [&](unsigned i) {
    double* const values = counted.values.get() + starts[i];
    std::int64_t* const counts = counted.counts.get() + starts[i];
    const std::size_t bound = starts[i + 1] - starts[i];
    TWriteAhead valuesAhead(values, bound * sizeof(double));
    TWriteAhead countsAhead(counts, bound * sizeof(std::int64_t));
    std::size_t n = 0;
    std::size_t untilLook = kValuesPerStopLook;
    census.WalkStretch(stretches[i], [&](double value, long count) {
      if (--untilLook == 0) {
        untilLook = kValuesPerStopLook;
        LookForStop(i, signals, stopped);
      }
      if (leftOut(value)) return;
      assert(n < bound && "a stretch's bound holds its values");
      valuesAhead.Reach(values + n);
      countsAhead.Reach(counts + n);
      values[n] = value;
      counts[n] = count;
      ++n;
    });
    walked[i] = n;
  });
  for (std::size_t i = 0; i < stretches.size(); ++i) {
    if (counted.size != starts[i]) {
      std::memmove(counted.values.get() + counted.size, counted.values.get() + starts[i], walked[i] * sizeof(double));
      std::memmove(counted.counts.get() + counted.size, counted.counts.get() + starts[i],
                   walked[i] * sizeof(std::int64_t));
    }
    counted.size += walked[i];
  }
  return counted;
}

// Files by name, counted as the tiles of one grid as gridcensus counts them; one
// file is walked as gridcensus walks it.
py::tuple CensusPaths(const std::vector<std::string>& paths, bool skipNoData, unsigned threads) {
  TSignalCheck signals;
  std::unique_ptr<TCounted> counted;
  std::string current;
  Guarded(current, TUse::Read, [&] {
    py::gil_scoped_release release;
    const auto open = [&](const std::string& path) {
      current = path;
      return std::make_unique<TInputCensus>(path, false, signals.OnRead(), threads);
    };
    if (paths.size() == 1) {
      const std::unique_ptr<TInputCensus> tile = open(paths.front());
      counted = std::make_unique<TCounted>(
          Walk(tile->Census(), threads, TLeftOut{skipNoData, tile->HasNoData(), tile->NoData()}, signals));
      return;
    }
    TTileCensus tiles(paths.size(), skipNoData, false);
    for (const std::string& path : paths) tiles.Add(open(path));
    std::vector<TTileCensus::TRun> runs;
    tiles.ForEachRun([&runs](const TTileCensus::TRun& run) { runs.push_back(run); });
    counted = std::make_unique<TCounted>(runs.size());
    for (const TTileCensus::TRun& run : runs) {
      if (std::isnan(run.value))
        counted->nanCount += run.count;
      else
        counted->Add(run.value, run.count);
    }
  });
  return std::move(*counted).ToPython();
}

// A file object's grid, counted as gridcensus counts a stream: read once from the
// front, its tokens counted by their text or their digits.
py::tuple CensusSource(const py::object& source, const std::string& name, bool skipNoData, unsigned threads) {
  TSignalCheck signals;
  TPythonSource bytes(source);
  std::unique_ptr<TCounted> counted;
  Guarded(name, TUse::Read, [&] {
    py::gil_scoped_release release;
    TInputCensus census(bytes, name, false, signals.OnRead(), threads);
    counted = std::make_unique<TCounted>(
        Walk(census.Census(), threads, TLeftOut{skipNoData, census.HasNoData(), census.NoData()}, signals));
  });
  return std::move(*counted).ToPython();
}

// A C-contiguous two-dimensional array of one of NumPy's real types, counted in
// stretches of rows on `threads` threads, each into a census of its own that
// places its cells in the whole grid, and walked as one. The caller's thread
// counts the first stretch and looks for Ctrl-C; the others stop when it does.
template <class T>
py::tuple CensusArray(const py::array& array, const py::object& nodata, bool skipNoData, unsigned threads) {
  const py::array_t<T, py::array::c_style> cells = py::array_t<T, py::array::c_style>::ensure(array);
  if (!cells || cells.ndim() != 2) throw py::type_error("a C-contiguous two-dimensional array is needed");
  const long nrows = static_cast<long>(cells.shape(0));
  const long ncols = static_cast<long>(cells.shape(1));
  const T* const data = cells.data();
  const TLeftOut leftOut{skipNoData, !nodata.is_none(), nodata.is_none() ? 0 : nodata.cast<double>()};
  TSignalCheck signals;
  std::unique_ptr<TCounted> counted;
  {
    py::gil_scoped_release release;
    TMergedCensus census(TMergedCensus::Bands(nrows, static_cast<long long>(nrows) * ncols, threads, kMinStretchCells));
    std::atomic<bool> stopped{false};
    census.CountBands(
        nrows, threads,
        [&](unsigned i, long first, long last, TCellCensus& part) {
          part.ExpectCells(static_cast<long long>(last - first) * ncols);
          for (long row = first; row < last; ++row) {
            LookForStop(i, signals, stopped);
            part.AddRows(data + static_cast<std::size_t>(row) * static_cast<std::size_t>(ncols), row, 1, ncols);
          }
        },
        [&](unsigned band) { LookForStop(band, signals, stopped); });
    counted = std::make_unique<TCounted>(Walk(census, threads, leftOut, signals));
  }
  return std::move(*counted).ToPython();
}

py::tuple CensusAnyArray(const py::array& array, const py::object& nodata, bool skipNoData, unsigned threads) {
  switch (array.dtype().num()) {
    case py::detail::npy_api::NPY_DOUBLE_:
      return CensusArray<double>(array, nodata, skipNoData, threads);
    case py::detail::npy_api::NPY_FLOAT_:
      return CensusArray<float>(array, nodata, skipNoData, threads);
    case py::detail::npy_api::NPY_BYTE_:
      return CensusArray<std::int8_t>(array, nodata, skipNoData, threads);
    case py::detail::npy_api::NPY_UBYTE_:
      return CensusArray<std::uint8_t>(array, nodata, skipNoData, threads);
    case py::detail::npy_api::NPY_SHORT_:
      return CensusArray<std::int16_t>(array, nodata, skipNoData, threads);
    case py::detail::npy_api::NPY_USHORT_:
      return CensusArray<std::uint16_t>(array, nodata, skipNoData, threads);
    case py::detail::npy_api::NPY_INT_:
      return CensusArray<std::int32_t>(array, nodata, skipNoData, threads);
    case py::detail::npy_api::NPY_UINT_:
      return CensusArray<std::uint32_t>(array, nodata, skipNoData, threads);
    case py::detail::npy_api::NPY_LONG_:
    case py::detail::npy_api::NPY_LONGLONG_:
      return CensusArray<std::int64_t>(array, nodata, skipNoData, threads);
    case py::detail::npy_api::NPY_ULONG_:
    case py::detail::npy_api::NPY_ULONGLONG_:
      return CensusArray<std::uint64_t>(array, nodata, skipNoData, threads);
    default:
      return CensusArray<double>(array, nodata, skipNoData, threads);
  }
}

void Write(const std::string& path, const py::array_t<double, py::array::c_style>& cells, double xllcorner,
           double yllcorner, double cellsize, const py::object& nodata, int digits) {
  if (cells.ndim() != 2) throw py::type_error("a two-dimensional array is needed");
  TGridHeader header = TGridHeader::Canonical(static_cast<long>(cells.shape(1)), static_cast<long>(cells.shape(0)),
                                              xllcorner, yllcorner, cellsize, 0);
  header.hasNoData = !nodata.is_none();
  if (header.hasNoData) header.nodata = nodata.cast<double>();
  const double* const data = cells.data();
  TSignalCheck signals;
  Guarded(path, TUse::Write, [&] {
    py::gil_scoped_release release;
    TGridCells::Write(header, data, path, digits, signals.Step());
  });
}
}  // namespace

PYBIND11_MODULE(_core, m) {
  m.doc() = "The compiled core of gridtally; use the package gridtally.";
  m.attr("__version__") = GRIDTALLY_VERSION;
  m.attr("HARDWARE_THREADS") = TTaskGroup::HardwareThreads();
  m.attr("MAX_THREADS") = TTaskGroup::kMaxUserThreads;
  m.attr("ROUND_TRIP") = TGridCells::kRoundTrip;
  m.attr("DEFAULT_NODATA") = TMap::kDefaultNoData;

  // The library throws its own refusals as text; none may reach Python as an
  // "unknown exception".
  py::register_exception_translator([](std::exception_ptr failure) {
    try {
      if (failure) std::rethrow_exception(failure);
    } catch (const TGridFault& fault) {
      PyErr_SetString(PyExc_ValueError, fault.ReaderMessage().c_str());
    } catch (const std::string& message) {
      PyErr_SetObject(PyExc_OSError, FileText(message).ptr());
    } catch (const char* message) {
      PyErr_SetString(PyExc_RuntimeError, message);
    }
  });

  m.def("_set_format_error", [](py::object type) { FormatErrorType() = std::move(type); });
  m.def("read_header", &ReadHeader, py::arg("source"), py::arg("name"), py::arg("strict"));
  m.def("read", &Read, py::arg("source"), py::arg("name"), py::arg("strict"));
  m.def("census_paths", &CensusPaths, py::arg("paths"), py::arg("skip_nodata"), py::arg("threads"));
  m.def("census_source", &CensusSource, py::arg("source"), py::arg("name"), py::arg("skip_nodata"), py::arg("threads"));
  m.def("census_array", &CensusAnyArray, py::arg("array"), py::arg("nodata"), py::arg("skip_nodata"),
        py::arg("threads"));
  m.def("write", &Write, py::arg("path"), py::arg("cells"), py::arg("xllcorner"), py::arg("yllcorner"),
        py::arg("cellsize"), py::arg("nodata"), py::arg("digits"));
}
