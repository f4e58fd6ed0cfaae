/*
 * Feeds the library bytes from a Python file object's read(), copying each chunk into the caller's
 * buffer after checking that it is binary and fits.
 */
#include "TPythonSource.h"

#include <cstring>

namespace py = pybind11;

namespace {
const char* const kNotBinary = "a binary file object is needed: read() gave no bytes";
const char* const kNonBlocking = "the file object has no bytes ready: a non-blocking stream cannot be read";
const char* const kTooMany = "the file object's read() gave more bytes than were asked for";
}  // namespace

std::size_t TPythonSource::Read(char* into, std::size_t room) {
  py::gil_scoped_acquire gil;
  // Runs pending signal handlers; a nonzero result means one of them raised a Python exception.
  if (PyErr_CheckSignals() != 0) throw py::error_already_set();
  const py::object got = MbrRead(room);
  if (got.is_none()) throw py::type_error(kNonBlocking);
  // bytes, or any object with the buffer protocol (a bytearray, a memoryview).
  if (!PyObject_CheckBuffer(got.ptr()) || PyUnicode_Check(got.ptr())) throw py::type_error(kNotBinary);
  const py::buffer_info bytes = py::reinterpret_borrow<py::buffer>(got).request();
  // The count is items times item size, so a memoryview of wider items is counted in bytes.
  const std::size_t n = static_cast<std::size_t>(bytes.size * bytes.itemsize);
  if (n > room) throw py::value_error(kTooMany);
  std::memcpy(into, bytes.ptr, n);
  return n;
}
