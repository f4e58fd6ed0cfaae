#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "TByteSource.h"

// The bytes of a binary Python file object, read as the library asks for them
// with the object's read(), a chunk at a time, never whole. Read takes the GIL
// for the call and gives it back, so the source serves code that runs without
// the GIL. A Python exception raised by the object (KeyboardInterrupt from a
// pending Ctrl-C among them, looked for at every read) passes through the
// library as pybind11::error_already_set.
//
// Made and destroyed with the GIL held.
class TPythonSource : public TByteSource {
 public:
  explicit TPythonSource(const pybind11::object& file) : MbrRead(file.attr("read")) {}

  std::size_t Read(char* into, std::size_t room) override;

 private:
  pybind11::object MbrRead;
};
