#include "TPythonSource.h"

#include <cstring>

namespace py = pybind11;

namespace {
const char* const kNotBinary = "a binary file object is needed: read() returned no bytes object";
const char* const kNonBlocking = "the file object has no bytes ready (a non-blocking stream cannot be read)";
const char* const kTooMany = "the file object's readinto() reported more bytes than it was given room for";
}  // namespace

TPythonSource::TPythonSource(py::object file) {
  if (py::hasattr(file, "readinto")) MbrReadInto = file.attr("readinto");
  MbrRead = file.attr("read");
}

std::size_t TPythonSource::Read(char* into, std::size_t room) {
  py::gil_scoped_acquire gil;
  if (PyErr_CheckSignals() != 0) throw py::error_already_set();
  if (MbrReadInto) {
    const py::object got = MbrReadInto(py::memoryview::from_memory(into, static_cast<py::ssize_t>(room)));
    if (got.is_none()) throw py::type_error(kNonBlocking);
    const std::size_t n = got.cast<std::size_t>();
    if (n > room) throw py::value_error(kTooMany);
    return n;
  }
  const py::object got = MbrRead(room);
  if (got.is_none()) throw py::type_error(kNonBlocking);
  if (!PyBytes_Check(got.ptr())) throw py::type_error(kNotBinary);
  const std::size_t n = static_cast<std::size_t>(PyBytes_GET_SIZE(got.ptr()));
  if (n > room) throw py::value_error(kTooMany);
  std::memcpy(into, PyBytes_AS_STRING(got.ptr()), n);
  return n;
}
