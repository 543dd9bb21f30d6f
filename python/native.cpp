// native.cpp -- sprintfilter._native: the host layer bound for Python (pybind11), the same
// conversion sprintcat runs, in process, with the interpreter lock released while the filter works.
//
// The Python side (sprintfilter/__init__.py) picks the library, turns paths, bytes and file
// objects into the two kinds of source here, and dresses paragraphs as plain Python objects.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "hosting/batch_plan.h"
#include "hosting/chunk_stepper.h"
#include "hosting/convert.h"
#include "hosting/file_name.h"
#include "hosting/file_stream.h"
#include "hosting/identify.h"
#include "hosting/library_loader.h"
#include "hosting/line_end_stream.h"
#include "hosting/memory_stream.h"
#include "hosting/output_file.h"
#include "interrupt_watch.h"
#include "layout/attributes.h"
#include "layout/failure.h"
#include "layout/paragraph_builder.h"
#include "render/shared/code_page.h"
#include "render/shared/output.h"
#include "writer_output.h"

namespace py = pybind11;
using sprintpython::InterruptWatch;
using sprintpython::WatchedStream;

namespace {

// The message of an OSError is sprintcat's; errno picks the subclass (FileNotFoundError, ...).
struct OsFailure : std::runtime_error {
  OsFailure(const std::string& message, int errorNumber) : std::runtime_error(message), error(errorNumber) {}
  int error;  // errno, or 0 when none is known
};

// A document that does not look like a Sprint document, converted without force: the package's
// NotSprintDocument, with sprintcat's message.
struct NotSprint : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Set by the package at import: sprintfilter.Error, the base of the filter's own failures, and
// sprintfilter.NotSprintDocument.
py::object& ErrorType() {
  static py::object* type = new py::object();  // never destroyed: exceptions may come at exit
  return *type;
}
py::object& NotSprintType() {
  static py::object* type = new py::object();
  return *type;
}
py::object& RestoredType() {
  static py::object* type = new py::object();
  return *type;
}

// sprintcat's verdict on an open document file (left at its start), or on bytes.
sprinthosting::Identification IdentifyOpen(const sprinthosting::DocumentFile& document) {
  try {
    return sprinthosting::IdentifyFile(document.file(), document.name());
  } catch (const sprintlayout::Failure& e) {
    throw OsFailure(e.what(), 0);  // the file failed between opening and reading
  }
}
sprinthosting::Identification IdentifyBytes(const uint8_t* bytes, size_t length) {
  size_t looked = length < sprinthosting::kIdentifyPrefixBytes ? length : sprinthosting::kIdentifyPrefixBytes;
  return sprinthosting::Identify(std::span<const uint8_t>(bytes, looked),
                                 length <= sprinthosting::kIdentifyPrefixBytes);
}

// What the verdict says a Sprint document's CR LF line ends were turned into: "LF", "CR", "LF or
// CR", or "" when they came as the filter reads them.
std::string RestoredInto(const sprinthosting::Identification& id) {
  switch (id.lineEnds) {
    case sprinthosting::LineEnds::kAsTheyStand: break;
    case sprinthosting::LineEnds::kTurnedIntoLf: return "LF";
    case sprinthosting::LineEnds::kTurnedIntoCr: return "CR";
    case sprinthosting::LineEnds::kTurnedIntoLfOrCr: return "LF or CR";
  }
  return "";
}

// sprintcat's refusal, with the package's way of forcing; how the line ends came. Forced, a
// document is read as it stands, as sprintcat --force reads it.
sprinthosting::LineEnds RefuseUnlessSprint(bool force, const sprinthosting::Identification& id,
                                           const std::string& name) {
  if (force) return sprinthosting::LineEnds::kAsTheyStand;
  if (!id.sprint)
    throw NotSprint(name + " is not a Sprint document: " + id.reason + " (use force=True to convert it anyway)");
  return id.lineEnds;
}
sprinthosting::LineEnds RefuseUnlessSprint(bool force, const sprinthosting::DocumentFile& document) {
  return force ? sprinthosting::LineEnds::kAsTheyStand
               : RefuseUnlessSprint(false, IdentifyOpen(document), document.name());
}
sprinthosting::LineEnds RefuseUnlessSprint(bool force, const char* bytes, size_t length, const std::string& name) {
  return force ? sprinthosting::LineEnds::kAsTheyStand
               : RefuseUnlessSprint(false, IdentifyBytes(reinterpret_cast<const uint8_t*>(bytes), length), name);
}

// What sprintcat says on standard error when it reads with CR LF restored, as a warning
// (sprintfilter.RestoredLineEnds). Needs the lock.
void WarnRestored(const std::string& note) {
  if (note.empty()) return;
  PyObject* category = RestoredType() ? RestoredType().ptr() : PyExc_UserWarning;
  if (PyErr_WarnEx(category, note.c_str(), 1) != 0) throw py::error_already_set();
}

// The note of a reading, empty unless it restores CR LF.
std::string NoteOf(const sprinthosting::ReadingStream& reading, sprinthosting::LineEnds lineEnds,
                   const std::string& name) {
  return reading.restoring() ? sprinthosting::RestoredLineEndsNote(name, lineEnds) : std::string();
}

void RaiseOsError(const std::string& message, int error) {
  py::object oserror = py::reinterpret_borrow<py::object>(PyExc_OSError);
  py::object type = error > 0 ? py::type::of(oserror(error, "")) : oserror;
  py::object exception = type(message);
  if (error > 0) exception.attr("errno") = error;
  PyErr_SetObject(type.ptr(), exception.ptr());
}

sprintrender::Form FormOf(const std::string& name) {
  std::optional<sprintrender::Form> form = sprintrender::FormNamed(name);
  if (!form)
    throw py::value_error("unknown output form " + sprinthosting::QuotedName(name) + " (one of " +
                          sprintrender::FormNames() + ")");
  return *form;
}

// A loaded and checked filter library; every conversion through it shares it.
class Filter {
 public:
  explicit Filter(const std::string& path) : library_(path) {}
  const std::string& path() const { return library_.path(); }
  const sprinthosting::FilterEntries& entries() const { return library_.entries(); }

 private:
  sprinthosting::FilterLibrary library_;
};

// How the messages name the keyword that keeps format lines' text.
constexpr const char* kShowFormatLinesName = "show_format_lines=True";

// The settings of a conversion, by the names the package's convert() takes, as ConvertOptions'
// one constructor: width, the text form's widest line, 0 for the document's margins (--width);
// wrap false: one line a paragraph (--wrap=none); resume reads chunk by chunk too.
sprinthosting::ConvertOptions MakeConvertOptions(const std::string& to, const std::string& encoding,
                                                 bool showFormatLines, bool stopAtBreaks, bool resume, bool color,
                                                 bool wrap, int width, const std::string& title) {
  if (width != 0 && (width < sprintrender::kMinLineWidth || width > sprintrender::kMaxColumn))
    throw py::value_error("width must be from " + std::to_string(sprintrender::kMinLineWidth) + " to " +
                          std::to_string(sprintrender::kMaxColumn) + " columns, not " + std::to_string(width));
  sprinthosting::ConvertOptions options;
  options.form = FormOf(to);
  options.encoding = encoding;
  options.showFormatLines = showFormatLines;
  options.read.stopAtBreaks = stopAtBreaks || resume;
  options.read.resume = resume;
  options.terminalAttributes = color;
  options.title = title;
  options.textWidth = {wrap, width};
  options.showFormatLinesName = kShowFormatLinesName;
  return options;
}

// A conversion's output written straight into the Python object it becomes, grown as it fills,
// so that the output is held once: a str of ASCII characters (the trace always, the text and
// HTML forms mostly) or bytes (RTF and the packages). Text with characters outside ASCII is decoded from it at the
// end, into the str it must become.
class PythonOutput final : public sprintrender::Output {
 public:
  // Needs the interpreter lock, as does the destructor; the writing does not.
  explicit PythonOutput(sprintrender::Form form)
      : bytes_(sprintrender::InfoOf(form).content != sprintrender::FormContent::kText) {
    Grow(0);
  }
  ~PythonOutput() override { Py_XDECREF(object_); }  // an output not taken is dropped

  // The output as the Python object; raises MemoryError when it could not grow. Needs the lock.
  py::object Take() {
    Flush();
    if (failed() || object_ == nullptr) throw std::bad_alloc();
    if (!bytes_ && !ascii()) {
      PyObject* decoded = PyUnicode_DecodeUTF8(Data(), static_cast<Py_ssize_t>(size_), "strict");
      if (decoded == nullptr) throw py::error_already_set();
      return py::reinterpret_steal<py::object>(decoded);
    }
    if (size_ == 0) return bytes_ ? py::object(py::bytes()) : py::object(py::str());
    if (Resize(size_) != 0) throw py::error_already_set();
    PyObject* whole = object_;
    object_ = nullptr;
    return py::reinterpret_steal<py::object>(whole);
  }

  // Ctrl-C is looked for at every write, too: an output that has seen it fails, so that no further
  // chunk is read.
  void Watch(InterruptWatch* watch) { watch_ = watch; }

 protected:
  void Send(const char* data, size_t count) override {
    if (watch_ != nullptr && watch_->Interrupted()) return Fail(EINTR);
    if (failed()) return;
    if (count > capacity_ - size_) {
      py::gil_scoped_acquire locked;
      Grow(count);
      if (failed()) return;
    }
    std::memcpy(Data() + size_, data, count);
    if (!bytes_) {
      unsigned char any = 0;  // every byte ORed: no branch per byte, so the loop vectorises
      for (size_t i = 0; i < count; ++i) any = static_cast<unsigned char>(any | static_cast<unsigned char>(data[i]));
      high_ = static_cast<unsigned char>(high_ | any);
    }
    size_ += count;
  }

 private:
  static constexpr size_t kFirstCapacity = size_t{1} << 20;

  bool ascii() const { return high_ < 0x80; }
  char* Data() const { return bytes_ ? PyBytes_AS_STRING(object_) : static_cast<char*>(PyUnicode_DATA(object_)); }
  // The object's room made exactly length; 0, or -1 with the Python error set.
  int Resize(size_t length) {
    const auto n = static_cast<Py_ssize_t>(length);
    return bytes_ ? _PyBytes_Resize(&object_, n) : PyUnicode_Resize(&object_, n);
  }
  // Room for need more bytes: the capacity doubled, or more. Needs the lock.
  void Grow(size_t need) {
    size_t capacity = capacity_ == 0 ? kFirstCapacity : capacity_ * 2;
    while (capacity - size_ < need) capacity *= 2;
    if (object_ == nullptr) {
      const auto n = static_cast<Py_ssize_t>(capacity);
      object_ = bytes_ ? PyBytes_FromStringAndSize(nullptr, n) : PyUnicode_New(n, 127);
    } else if (Resize(capacity) != 0) {
      object_ = nullptr;  // the resize let the object go
    }
    if (object_ == nullptr) {
      PyErr_Clear();
      Fail(ENOMEM);
      return;
    }
    capacity_ = capacity;
  }

  bool bytes_;                  // RTF and the packages: bytes; every other form: str
  PyObject* object_ = nullptr;  // the output so far, in the first size_ of capacity_ bytes
  size_t capacity_ = 0;
  size_t size_ = 0;
  unsigned char high_ = 0;  // every byte written ORed: 0x80 set when any was not ASCII
  InterruptWatch* watch_ = nullptr;
};

// A document whose stream failed part-way: VwStreamRead said so, or the stream itself knows.
void CheckStream(sprinthosting::ReadOutcome outcome, const sprinthosting::FileStream& stream,
                 const sprinthosting::ReadingStream& reading, const std::string& name) {
  const int error = stream.error != 0 ? stream.error : reading.error();
  if (outcome == sprinthosting::ReadOutcome::kStreamFailed || error != 0)
    throw OsFailure(
        "cannot read " + name + ": " + sprintlayout::ErrorText(error, "the document's stream failed part-way"),
        error > 0 ? error : 0);
}

void CheckSize(size_t size) {
  if (size > sprinthosting::kMaxDocumentBytes)
    throw py::value_error("cannot convert the document: it has " + std::to_string(size) + " bytes, more than the " +
                          std::to_string(sprinthosting::kMaxDocumentBytes) +
                          " (4 GiB less one) that 32-bit stream offsets reach");
}

// The file name of a path, as sprintcat titles a page (HTML, RTF) after it.
std::string FileName(const std::string& path) {
  size_t cut = path.find_last_of('/');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

py::object ConvertPath(const Filter& filter, const std::string& path, const sprinthosting::ConvertOptions& options,
                       bool force) {
  InterruptWatch watch;
  PythonOutput out(options.form);
  out.Watch(&watch);
  std::string note;
  watch.RunUnlocked([&] {
    sprinthosting::DocumentFile document(path);
    const sprinthosting::LineEnds lineEnds = RefuseUnlessSprint(force, document);
    sprinthosting::FileStream stream(document.file());
    sprinthosting::ReadingStream reading(&stream.ops, lineEnds);
    note = NoteOf(reading, lineEnds, document.name());
    WatchedStream watched(reading.stream(), &watch);
    sprinthosting::ReadOutcome outcome =
        sprinthosting::Convert(filter.entries(), &watched.ops, options, out, document.name());
    CheckStream(outcome, stream, reading, document.name());
    out.Flush();
  });
  out.Watch(nullptr);
  WarnRestored(note);
  return out.Take();
}

py::object ConvertBytes(const Filter& filter, const py::bytes& data, const std::string& name,
                        const sprinthosting::ConvertOptions& options, bool force) {
  char* bytes = nullptr;
  Py_ssize_t length = 0;
  PyBytes_AsStringAndSize(data.ptr(), &bytes, &length);
  CheckSize(static_cast<size_t>(length));
  InterruptWatch watch;
  PythonOutput out(options.form);
  out.Watch(&watch);
  // bytes cannot change, and data holds them while the lock is released.
  std::string note;
  watch.RunUnlocked([&] {
    const sprinthosting::LineEnds lineEnds = RefuseUnlessSprint(force, bytes, static_cast<size_t>(length), name);
    sprinthosting::MemoryStream stream(reinterpret_cast<const uint8_t*>(bytes), static_cast<uint32_t>(length));
    sprinthosting::ReadingStream reading(&stream.ops, lineEnds);
    note = NoteOf(reading, lineEnds, name);
    WatchedStream watched(reading.stream(), &watch);
    if (sprinthosting::Convert(filter.entries(), &watched.ops, options, out, name) ==
        sprinthosting::ReadOutcome::kStreamFailed)
      throw sprintlayout::Failure("cannot read " + name + ": interrupted");  // only the watch fails this stream
    out.Flush();
  });
  out.Watch(nullptr);
  WarnRestored(note);
  return out.Take();
}

// The batch's plan, sprintcat -O's: for each path, its output, that output's folder under outDir and
// its name there, and why it is refused (empty when it is not), a path its own output would replace
// refused too. relativeTo: keep the paths' folders under it, as --keep-folders keeps them under
// the current directory.
std::vector<std::tuple<std::string, std::string, std::string, std::string>> PlanBatch(
    const std::vector<std::string>& paths, const std::string& outDir, const std::string& to,
    const std::optional<std::string>& relativeTo) {
  sprinthosting::BatchLayout layout;
  layout.outputDir = outDir;
  layout.extension = sprintrender::FormExtension(FormOf(to));
  layout.keepFolders = relativeTo.has_value();
  layout.foldersFrom = relativeTo.value_or("");
  layout.foldersOption = "relative_to";
  py::gil_scoped_release unlocked;
  std::vector<std::tuple<std::string, std::string, std::string, std::string>> plan;
  plan.reserve(paths.size());
  for (sprinthosting::BatchJob& job : sprinthosting::PlanBatch(paths, layout)) {
    if (job.refusal.empty()) job.refusal = sprinthosting::RefusalOfItself(job);
    plan.emplace_back(std::move(job.output), std::move(job.folder), std::move(job.name), std::move(job.refusal));
  }
  return plan;
}

// ConvertFile's work, without the lock; the note of a reading with CR LF restored, else empty.
std::string ConvertFileUnlocked(const Filter& filter, const std::string& path, const std::string& outDir,
                                const std::string& folder, const std::string& name, const std::string& output,
                                const sprinthosting::ConvertOptions& options, bool force) {
  const sprinthosting::OutputFolder dir(outDir);
  std::optional<sprinthosting::OutputFolder> under;
  if (!folder.empty()) under.emplace(dir.Under(folder));
  sprinthosting::DocumentFile document(path, sprinthosting::DocumentKind::kRegularFile);
  const sprinthosting::LineEnds lineEnds = RefuseUnlessSprint(force, document);
  sprinthosting::FileStream stream(document.file());
  sprinthosting::ReadingStream reading(&stream.ops, lineEnds);
  std::unique_ptr<sprinthosting::OutputFile> file;
  try {
    file = std::make_unique<sprinthosting::OutputFile>(
        under ? *under : dir, name, output, sprinthosting::OutputSource{document.identity(), document.name()});
  } catch (const sprintlayout::Failure& e) {
    throw OsFailure(e.what(), 0);
  }
  sprintrender::FileOutput out(file->file());
  sprinthosting::ReadOutcome outcome =
      sprinthosting::Convert(filter.entries(), reading.stream(), options, out, document.name());
  bool written = out.Finish();
  CheckStream(outcome, stream, reading, document.name());
  if (!written)
    throw OsFailure("cannot write " + sprinthosting::QuotedName(output) + ": " +
                        sprintlayout::ErrorText(out.error(), "write error"),
                    out.error());
  try {
    file->Commit();
  } catch (const sprintlayout::Failure& e) {
    throw OsFailure(e.what(), 0);
  }
  return NoteOf(reading, lineEnds, document.name());
}

// One document to one file, whole or not at all, as sprintcat -O writes it: the batch's task. Only
// a regular file is read and written. outDir is opened here, in the process that runs the task, and
// the output (output, shown in messages) made as name in its folder under it, each folder made
// where missing and reached from outDir with no link followed, as sprintcat -O reaches them.
void ConvertFile(const Filter& filter, const std::string& path, const std::string& outDir, const std::string& folder,
                 const std::string& name, const std::string& output, sprinthosting::ConvertOptions options,
                 bool force) {
  options.title = FileName(path);  // each page titled after its document, as sprintcat -O titles it
  std::string note;
  {
    py::gil_scoped_release unlocked;
    note = ConvertFileUnlocked(filter, path, outDir, folder, name, output, options, force);
  }
  WarnRestored(note);
}

// ---- one document streamed to a file: convert(..., output=PATH_OR_FILE) ----

// Reads the source (a path, else the bytes) through the filter into the output makeOutput gives
// once the document is open and, unless force, found to be a Sprint document: no output is made
// for a document that cannot be read, and an output is never its document. Throws as ConvertPath
// and ConvertBytes do; note is the reading's note (NoteOf). Without the lock.
template <typename MakeOutput>
void ConvertInto(const Filter& filter, const std::optional<std::string>& path, const char* bytes, size_t length,
                 const std::string& name, const sprinthosting::ConvertOptions& options, bool force,
                 InterruptWatch& watch, std::string& note, MakeOutput&& makeOutput) {
  if (path) {
    sprinthosting::DocumentFile document(*path);
    const sprinthosting::LineEnds lineEnds = RefuseUnlessSprint(force, document);
    sprinthosting::FileStream stream(document.file());
    sprinthosting::ReadingStream reading(&stream.ops, lineEnds);
    note = NoteOf(reading, lineEnds, document.name());
    WatchedStream watched(reading.stream(), &watch);
    sprintrender::Output& out = makeOutput(sprinthosting::OutputSource{document.identity(), document.name()});
    sprinthosting::ReadOutcome outcome =
        sprinthosting::Convert(filter.entries(), &watched.ops, options, out, document.name());
    CheckStream(outcome, stream, reading, document.name());
  } else {
    const sprinthosting::LineEnds lineEnds = RefuseUnlessSprint(force, bytes, length, name);
    sprinthosting::MemoryStream stream(reinterpret_cast<const uint8_t*>(bytes), static_cast<uint32_t>(length));
    sprinthosting::ReadingStream reading(&stream.ops, lineEnds);
    note = NoteOf(reading, lineEnds, name);
    WatchedStream watched(reading.stream(), &watch);
    sprintrender::Output& out = makeOutput(sprinthosting::OutputSource{{}, name});
    if (sprinthosting::Convert(filter.entries(), &watched.ops, options, out, name) ==
        sprinthosting::ReadOutcome::kStreamFailed)
      throw sprintlayout::Failure("cannot read " + name + ": interrupted");  // only the watch fails this stream
  }
}

// The bytes of data, which must be held while the lock is released (bytes cannot change).
std::pair<char*, size_t> BytesOf(const std::optional<py::bytes>& data) {
  char* bytes = nullptr;
  Py_ssize_t length = 0;
  if (data) {
    PyBytes_AsStringAndSize(data->ptr(), &bytes, &length);
    CheckSize(static_cast<size_t>(length));
  }
  return {bytes, static_cast<size_t>(length)};
}

// The document (path, or data) into outputPath, whole or untouched, as sprintcat -o writes it.
void ConvertToPath(const Filter& filter, const std::optional<std::string>& path, const std::optional<py::bytes>& data,
                   const std::string& name, const std::string& outputPath, const sprinthosting::ConvertOptions& options,
                   bool force) {
  const std::pair<char*, size_t> bytes = BytesOf(data);  // clang takes no binding into a lambda
  InterruptWatch watch;
  std::string note;
  watch.RunUnlocked([&] {
    std::unique_ptr<sprinthosting::OutputFile> file;  // before out: out goes first, into the file
    std::unique_ptr<sprintrender::FileOutput> out;
    ConvertInto(filter, path, bytes.first, bytes.second, name, options, force, watch, note,
                [&](const sprinthosting::OutputSource& source) -> sprintrender::Output& {
                  try {
                    file = std::make_unique<sprinthosting::OutputFile>(outputPath, sprinthosting::OutputName::kGiven,
                                                                       source);
                  } catch (const sprintlayout::Failure& e) {
                    throw OsFailure(e.what(), 0);
                  }
                  out = std::make_unique<sprintrender::FileOutput>(file->file());
                  return *out;
                });
    if (!out->Finish())
      throw OsFailure("cannot write " + sprinthosting::QuotedName(outputPath) + ": " +
                          sprintlayout::ErrorText(out->error(), "write error"),
                      out->error());
    try {
      file->Commit();
    } catch (const sprintlayout::Failure& e) {
      throw OsFailure(e.what(), 0);
    }
  });
  WarnRestored(note);
}

// The document (path, or data) into a binary file object, through its write().
void ConvertToWriter(const Filter& filter, const std::optional<std::string>& path, const std::optional<py::bytes>& data,
                     const std::string& name, const py::object& writer, const sprinthosting::ConvertOptions& options,
                     bool force) {
  const std::pair<char*, size_t> bytes = BytesOf(data);  // clang takes no binding into a lambda
  sprintpython::WriterOutput out(writer.attr("write"));
  InterruptWatch watch;
  std::string note;
  watch.RunUnlocked([&] {
    ConvertInto(filter, path, bytes.first, bytes.second, name, options, force, watch, note,
                [&](const sprinthosting::OutputSource&) -> sprintrender::Output& { return out; });
    out.Flush();
  });
  out.RaiseIfWriteRaised();
  if (out.failed()) throw OsFailure("cannot write the output file: it takes no bytes", EIO);
  WarnRestored(note);
}

// ---- paragraphs, one chunk at a time ----

struct StoredPiece {
  sprintlayout::PieceKind kind;
  sprintlayout::AttributeSet attributes;
  std::string text;  // UTF-8, through the code page
};

struct StoredParagraph {
  sprintlayout::ParagraphLayout layout;
  std::vector<StoredPiece> pieces;
  bool continuesPrevious, continuesNext;
};

bool SameLayout(const sprintlayout::ParagraphLayout& a, const sprintlayout::ParagraphLayout& b) {
  if (a.alignment != b.alignment || a.leftIndent != b.leftIndent || a.rightIndent != b.rightIndent ||
      a.firstIndent != b.firstIndent || a.lineHeight != b.lineHeight)
    return false;
  for (size_t i = 0; i < a.tabs.size(); ++i)
    if (a.tabs[i].aligned != b.tabs[i].aligned || a.tabs[i].alignChar != b.tabs[i].alignChar ||
        a.tabs[i].position != b.tabs[i].position)
      return false;
  return true;
}

// Keeps each delivery, its text decoded, until Python takes it.
class Collector final : public sprintlayout::Renderer {
 public:
  explicit Collector(const sprintrender::CodePage& codePage) : codePage_(codePage) {}

  void Render(const sprintlayout::Paragraph& p) override {
    StoredParagraph& stored = ready.emplace_back(StoredParagraph{p.layout, {}, p.continuesPrevious, p.continuesNext});
    stored.pieces.reserve(p.pieces.size());
    for (const sprintlayout::Piece& piece : p.pieces) {
      std::string text;
      for (char byte : piece.text) text += codePage_.Utf8(static_cast<uint8_t>(byte));
      stored.pieces.push_back({piece.kind, piece.attributes, std::move(text)});
    }
  }

  std::deque<StoredParagraph> ready;

 private:
  const sprintrender::CodePage& codePage_;
};

// The iterator behind sprintfilter.paragraphs: each next() steps the filter until a paragraph is
// ready, so a document is never held whole.
class ParagraphReader {
 public:
  ParagraphReader(py::object filter, std::optional<std::string> path, std::optional<py::bytes> data,
                  const std::string& name, const std::string& encoding, bool showFormatLines, bool force)
      : filterObject_(std::move(filter)), codePage_(encoding), collector_(codePage_),
        builder_(collector_, showFormatLines) {
    const Filter& f = filterObject_.cast<const Filter&>();
    options_.showFormatLines = showFormatLines;
    options_.showFormatLinesName = kShowFormatLinesName;
    std::string note;
    if (path) {
      watch_.RunUnlocked([&] {
        document_ = std::make_unique<sprinthosting::DocumentFile>(*path);
        const sprinthosting::LineEnds lineEnds = RefuseUnlessSprint(force, *document_);
        fileStream_ = std::make_unique<sprinthosting::FileStream>(document_->file());
        reading_ = std::make_unique<sprinthosting::ReadingStream>(&fileStream_->ops, lineEnds);
        note = NoteOf(*reading_, lineEnds, document_->name());
        watched_ = std::make_unique<WatchedStream>(reading_->stream(), &watch_);
        name_ = document_->name();
        stepper_ = std::make_unique<sprinthosting::ChunkStepper>(f.entries(), &watched_->ops, builder_, name_);
      });
    } else {
      data_ = std::move(*data);
      char* bytes = nullptr;
      Py_ssize_t length = 0;
      PyBytes_AsStringAndSize(data_.ptr(), &bytes, &length);
      CheckSize(static_cast<size_t>(length));
      const sprinthosting::LineEnds lineEnds = RefuseUnlessSprint(force, bytes, static_cast<size_t>(length), name);
      memoryStream_ = std::make_unique<sprinthosting::MemoryStream>(reinterpret_cast<const uint8_t*>(bytes),
                                                                    static_cast<uint32_t>(length));
      reading_ = std::make_unique<sprinthosting::ReadingStream>(&memoryStream_->ops, lineEnds);
      note = NoteOf(*reading_, lineEnds, name);
      watched_ = std::make_unique<WatchedStream>(reading_->stream(), &watch_);
      name_ = name;
      stepper_ = std::make_unique<sprinthosting::ChunkStepper>(f.entries(), &watched_->ops, builder_, name_);
    }
    WarnRestored(note);
  }

  // (layout, pieces, continues_previous, continues_next); layout is the same object while it
  // does not change, pieces a list of (kind, attributes, text).
  py::tuple Next() {
    if (busy_) throw std::runtime_error("this paragraph iterator is already running in another thread");
    while (collector_.ready.empty() && !stepper_->ended()) {
      busy_ = true;
      try {
        watch_.RunUnlocked([&] { stepper_->Step(); });
      } catch (...) {
        busy_ = false;
        throw;
      }
      busy_ = false;
    }
    if (collector_.ready.empty()) {
      if (!failureRaised_) {
        failureRaised_ = true;
        if (fileStream_) CheckStream(stepper_->outcome(), *fileStream_, *reading_, name_);
        if (stepper_->outcome() == sprinthosting::ReadOutcome::kComplete)
          sprinthosting::RefuseNothingShown(builder_.counts(), options_, name_);
      }
      throw py::stop_iteration();
    }
    StoredParagraph p = std::move(collector_.ready.front());
    collector_.ready.pop_front();
    if (!lastLayout_ || !SameLayout(p.layout, lastLayoutValue_)) {
      py::list tabs;
      for (const sprintlayout::TabStop& t : p.layout.tabs)
        tabs.append(py::make_tuple(t.position, t.aligned, t.alignChar));
      lastLayout_ = py::make_tuple(static_cast<int>(p.layout.alignment), p.layout.leftIndent, p.layout.rightIndent,
                                   p.layout.firstIndent, p.layout.lineHeight, py::tuple(tabs));
      lastLayoutValue_ = p.layout;
    }
    py::list pieces;
    for (const StoredPiece& piece : p.pieces)
      pieces.append(
          py::make_tuple(static_cast<int>(piece.kind), static_cast<int>(piece.attributes), py::str(piece.text)));
    return py::make_tuple(*lastLayout_, pieces, p.continuesPrevious, p.continuesNext);
  }

 private:
  py::object filterObject_;  // keeps the library loaded while the reader lives
  py::bytes data_;
  std::unique_ptr<sprinthosting::DocumentFile> document_;
  std::unique_ptr<sprinthosting::FileStream> fileStream_;
  std::unique_ptr<sprinthosting::MemoryStream> memoryStream_;
  std::unique_ptr<sprinthosting::ReadingStream> reading_;
  sprinthosting::ConvertOptions options_;  // what RefuseNothingShown asks
  InterruptWatch watch_;
  std::unique_ptr<WatchedStream> watched_;  // the stream the filter reads: Ctrl-C ends it
  std::string name_;
  sprintrender::CodePage codePage_;
  Collector collector_;
  sprintlayout::ParagraphBuilder builder_;
  std::unique_ptr<sprinthosting::ChunkStepper> stepper_;  // last: it goes first, before what it reads
  std::optional<py::tuple> lastLayout_;
  sprintlayout::ParagraphLayout lastLayoutValue_;
  bool busy_ = false;
  bool failureRaised_ = false;
};

}  // namespace

PYBIND11_MODULE(_native, m) {
  m.doc() = "The sprintfilter host layer (internal: use the sprintfilter package).";

  py::register_exception_translator([](std::exception_ptr thrown) {
    try {
      if (thrown) std::rethrow_exception(thrown);
    } catch (const sprintlayout::FileFailure& e) {
      RaiseOsError(e.what(), e.error);
    } catch (const OsFailure& e) {
      RaiseOsError(e.what(), e.error);
    } catch (const NotSprint& e) {
      PyErr_SetString(NotSprintType() ? NotSprintType().ptr() : PyExc_ValueError, e.what());
    } catch (const sprintrender::UnknownEncoding& e) {
      PyErr_SetString(PyExc_ValueError, e.what());
    } catch (const sprintlayout::Failure& e) {
      PyErr_SetString(ErrorType() ? ErrorType().ptr() : PyExc_RuntimeError, e.what());
    }
  });

  m.attr("version") = SPRINTFILTER_VERSION;  // the project's, as sprintcat's and the wheel's metadata

  m.def("_set_error_types", [](py::object error, py::object notSprint, py::object restored) {
    ErrorType() = std::move(error);
    NotSprintType() = std::move(notSprint);
    RestoredType() = std::move(restored);
  });

  m.def(
      "identify_path",
      [](const std::string& path) {
        InterruptWatch watch;  // a FIFO without a writer holds the open until Ctrl-C
        sprinthosting::Identification id;
        watch.RunUnlocked([&] {
          sprinthosting::DocumentFile document(path);
          id = IdentifyOpen(document);
        });
        return std::make_tuple(id.sprint, id.reason, RestoredInto(id));
      },
      py::arg("path"));
  m.def(
      "identify_bytes",
      [](const py::bytes& data) {
        char* bytes = nullptr;
        Py_ssize_t length = 0;
        PyBytes_AsStringAndSize(data.ptr(), &bytes, &length);
        py::gil_scoped_release unlocked;
        sprinthosting::Identification id =
            IdentifyBytes(reinterpret_cast<const uint8_t*>(bytes), static_cast<size_t>(length));
        return std::make_tuple(id.sprint, id.reason, RestoredInto(id));
      },
      py::arg("data"));

  py::class_<Filter>(m, "Filter", "A loaded and checked Sprint filter library.")
      .def(py::init<const std::string&>(), py::arg("path"))
      .def_property_readonly("path", &Filter::path);

  m.def(
      "form_extension", [](const std::string& to) { return std::string(sprintrender::FormExtension(FormOf(to))); },
      py::arg("to"));
  m.def("form_names", [] { return std::string(sprintrender::FormNames()); });
  m.def("form_table", [] {
    // (name, extension, media type, "text", "bytes" or "binary"), in the usage's order.
    std::vector<std::tuple<std::string, std::string, std::string, std::string>> forms;
    for (const sprintrender::FormInfo& f : sprintrender::Forms())
      forms.emplace_back(f.name, f.extension, f.mediaType,
                         f.content == sprintrender::FormContent::kText    ? "text"
                         : f.content == sprintrender::FormContent::kBytes ? "bytes"
                                                                          : "binary");
    return forms;
  });
  m.def("attribute_names", [] {
    std::vector<std::string> names;  // in the order of the attribute bits
    for (const sprintlayout::AttributeMeaning& meaning : sprintlayout::kAttributeTable)
      names.emplace_back(meaning.name);
    return names;
  });
  m.def(
      "check_form", [](const std::string& to) { FormOf(to); }, py::arg("to"));
  m.def(
      "check_encoding", [](const std::string& encoding) { sprintrender::CodePage{encoding}; }, py::arg("encoding"));

  py::class_<sprinthosting::ConvertOptions>(m, "ConvertOptions", "How a document is converted: convert()'s settings.")
      .def(py::init(&MakeConvertOptions), py::kw_only(), py::arg("to") = "text",
           py::arg("encoding") = sprintrender::kDefaultEncoding, py::arg("show_format_lines") = false,
           py::arg("stop_at_breaks") = false, py::arg("resume") = false, py::arg("color") = false,
           py::arg("wrap") = true, py::arg("width") = 0, py::arg("title") = "");

  m.def("convert_path", &ConvertPath, py::arg("filter"), py::arg("path"), py::arg("options"), py::arg("force"));
  m.def("convert_bytes", &ConvertBytes, py::arg("filter"), py::arg("data"), py::arg("name"), py::arg("options"),
        py::arg("force"));
  m.def("convert_to_path", &ConvertToPath, py::arg("filter"), py::arg("path"), py::arg("data"), py::arg("name"),
        py::arg("output"), py::arg("options"), py::arg("force"));
  m.def("convert_to_writer", &ConvertToWriter, py::arg("filter"), py::arg("path"), py::arg("data"), py::arg("name"),
        py::arg("output"), py::arg("options"), py::arg("force"));
  m.def(
      "quoted_name", [](const std::string& name) { return sprinthosting::QuotedName(name); }, py::arg("name"));
  m.def("plan_batch", &PlanBatch, py::arg("paths"), py::arg("out_dir"), py::arg("to"), py::arg("relative_to"));
  m.def(
      "make_output_directory",
      [](const std::string& dir) {
        py::gil_scoped_release unlocked;
        sprinthosting::MakeOutputDirectory(dir);
      },
      py::arg("dir"));
  m.def("convert_file", &ConvertFile, py::arg("filter"), py::arg("path"), py::arg("out_dir"), py::arg("folder"),
        py::arg("name"), py::arg("output"), py::arg("options"), py::arg("force"));

  py::class_<ParagraphReader>(m, "ParagraphReader")
      .def(py::init<py::object, std::optional<std::string>, std::optional<py::bytes>, const std::string&,
                    const std::string&, bool, bool>(),
           py::arg("filter"), py::arg("path"), py::arg("data"), py::arg("name"), py::arg("encoding"),
           py::arg("show_format_lines"), py::arg("force"))
      .def("__iter__", [](py::object self) { return self; })
      .def("__next__", &ParagraphReader::Next);
}
