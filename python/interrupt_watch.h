// interrupt_watch.h -- Ctrl-C while the filter runs without the interpreter lock: looked for now
// and then from the stream and the output, and the conversion stopped at once.
//
// The interpreter's own signal handler only notes a signal; its Python handler (KeyboardInterrupt)
// runs when the main thread next checks, which a conversion that holds that thread for 20 s never
// does. So the stream's Read and the output's writes look, at most every kPollInterval, with the
// lock taken for that moment. Once a signal's handler has raised, the stream answers every Read
// as failed, so that the filter ends the data where it stands (even inside one endless chunk), and
// the output fails, so that no further chunk is read; the exception is raised when the lock is
// back. Only the main thread takes signals, so other threads never look.
#ifndef SPRINTFILTER_PYTHON_INTERRUPT_WATCH_H
#define SPRINTFILTER_PYTHON_INTERRUPT_WATCH_H

#include <pybind11/pybind11.h>

#include <chrono>

#include "sprintfilter.h"

namespace sprintpython {

namespace py = pybind11;

class InterruptWatch {
 public:
  static constexpr std::chrono::milliseconds kPollInterval{50};

  // With the lock held: whether this thread is the one that takes signals.
  InterruptWatch() : mainThread_(IsMainThread()) {}
  ~InterruptWatch() {
    if (interrupted_) {
      py::gil_scoped_acquire hold;
      Py_XDECREF(type_);
      Py_XDECREF(value_);
      Py_XDECREF(traceback_);
    }
  }
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  // Without the lock: true once a signal's handler has raised.
  bool Interrupted() {
    if (!mainThread_ || interrupted_) return interrupted_;
    const auto now = std::chrono::steady_clock::now();
    if (now < nextLook_) return false;
    nextLook_ = now + kPollInterval;
    py::gil_scoped_acquire hold;
    if (PyErr_CheckSignals() != 0) {
      PyErr_Fetch(&type_, &value_, &traceback_);
      interrupted_ = true;
    }
    return interrupted_;
  }

  // With the lock: raises what the signal's handler raised, or one that came since (a blocking
  // open or read that the signal cut short fails with EINTR, and is this signal's doing).
  void RaiseIfInterrupted() {
    if (interrupted_) {
      interrupted_ = false;
      PyErr_Restore(type_, value_, traceback_);
      type_ = value_ = traceback_ = nullptr;
      throw py::error_already_set();
    }
    if (mainThread_ && PyErr_CheckSignals() != 0) throw py::error_already_set();
  }

  // Runs work without the lock, and raises the interruption, if any, once the lock is back: also
  // in place of the failure that the interruption caused.
  template <typename Work>
  void RunUnlocked(Work&& work) {
    try {
      py::gil_scoped_release unlocked;
      work();
    } catch (const py::error_already_set&) {
      throw;
    } catch (...) {
      RaiseIfInterrupted();
      throw;
    }
    RaiseIfInterrupted();
  }

 private:
  static bool IsMainThread() {
    py::object threading = py::module_::import("threading");
    return threading.attr("current_thread")().is(threading.attr("main_thread")());
  }

  bool mainThread_;
  bool interrupted_ = false;
  std::chrono::steady_clock::time_point nextLook_{};
  PyObject* type_ = nullptr;
  PyObject* value_ = nullptr;
  PyObject* traceback_ = nullptr;
};

// A host stream in front of another, whose Read fails once the watch has seen an interruption.
struct WatchedStream {
  HostStream ops;  // first: the filter holds the stream by this record's address
  HostStream* inner;
  InterruptWatch* watch;

  WatchedStream(HostStream* stream, InterruptWatch* interruptWatch)
      : ops{Unused, Read, Unused, Seek, Tell}, inner(stream), watch(interruptWatch) {}

 private:
  static WatchedStream* Self(HostStream* stream) { return reinterpret_cast<WatchedStream*>(stream); }
  static int32_t SF_CDECL Unused(HostStream*) { return -1; }
  static int32_t SF_CDECL Read(HostStream* stream, void* buffer, uint32_t count, uint32_t* got) {
    WatchedStream* s = Self(stream);
    if (s->watch->Interrupted()) {
      *got = 0;
      return -1;
    }
    return s->inner->Read(s->inner, buffer, count, got);
  }
  static int32_t SF_CDECL Seek(HostStream* stream, int32_t origin, uint32_t offset) {
    WatchedStream* s = Self(stream);
    return s->inner->Seek(s->inner, origin, offset);
  }
  static int32_t SF_CDECL Tell(HostStream* stream, uint32_t* position) {
    WatchedStream* s = Self(stream);
    return s->inner->Tell(s->inner, position);
  }
};

}  // namespace sprintpython

#endif
