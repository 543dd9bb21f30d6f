// writer_output.h -- a conversion's output handed to a Python binary file's write(), one buffer
// (64 KiB) at a time, so that convert(..., output=FILE) holds no more than that of the output.
//
// Internal to the Python module. The conversion runs without the interpreter lock; each buffer
// takes the lock for its write. A write that raises fails the output (the conversion stops at
// the next call of the filter) and its exception is raised again once the conversion is over.
#ifndef SPRINTFILTER_PYTHON_WRITER_OUTPUT_H
#define SPRINTFILTER_PYTHON_WRITER_OUTPUT_H

#include <pybind11/pybind11.h>

#include <cerrno>

#include "render/shared/output.h"

namespace sprintpython {

class WriterOutput final : public sprintrender::Output {
 public:
  // Needs the interpreter lock, as does the destructor; write is the file's bound write method.
  explicit WriterOutput(pybind11::object write) : write_(std::move(write)) {}

  // Raises the exception a write raised, if one did. Needs the lock.
  void RaiseIfWriteRaised() {
    if (!type_) return;
    PyErr_Restore(type_.release().ptr(), value_.release().ptr(), traceback_.release().ptr());
    throw pybind11::error_already_set();
  }

 protected:
  void Send(const char* data, size_t count) override {
    if (failed()) return;
    pybind11::gil_scoped_acquire locked;
    // A raw file may take fewer bytes than it is given: the rest is written again.
    while (count > 0) {
      pybind11::bytes chunk(data, count);  // a copy: the file may keep what it is given
      PyObject* result = PyObject_CallFunctionObjArgs(write_.ptr(), chunk.ptr(), nullptr);
      if (result == nullptr) return Caught();
      size_t taken = count;
      if (result != Py_None) {
        Py_ssize_t n = PyLong_AsSsize_t(result);
        if (n < 0 && PyErr_Occurred()) {
          Py_DECREF(result);
          return Caught();
        }
        if (n >= 0 && static_cast<size_t>(n) < count) taken = static_cast<size_t>(n);
      }
      Py_DECREF(result);
      if (taken == 0) return Fail(EIO);  // a file that takes nothing would be asked for ever
      data += taken, count -= taken;
    }
  }

 private:
  // Keeps the exception of the write for RaiseIfWriteRaised, and fails the output.
  void Caught() {
    PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    type_ = pybind11::reinterpret_steal<pybind11::object>(type);
    value_ = pybind11::reinterpret_steal<pybind11::object>(value);
    traceback_ = pybind11::reinterpret_steal<pybind11::object>(traceback);
    Fail(EIO);
  }

  pybind11::object write_;
  pybind11::object type_, value_, traceback_;  // the exception a write raised
};

}  // namespace sprintpython

#endif
