// trace_run.cpp -- the host's side of one document: instance, routines, the chunk loop, release.
#include "trace_run.h"

#include <cstdio>

#include "failure.h"
#include "memory_stream.h"
#include "trace_recorder.h"

namespace sprintcat {

namespace {

// The instance record and the read window, released in the host's order however the run ends.
class Instance {
 public:
  Instance(const FilterEntries& vw, HostStream* stream) : vw_(vw) {
    proc = vw_.allocProc();
    if (proc == nullptr) throw Failure("the filter could not allocate an instance (VwAllocProc)");
    vw_.localUp(stream, &buffer, proc);
    if (buffer == nullptr) {
      vw_.freeProc(proc);
      throw Failure("the filter could not allocate its read window (VwLocalUp)");
    }
  }
  ~Instance() {
    HostStream* back = nullptr;
    vw_.localDown(buffer, &back);
    vw_.freeProc(proc);
  }
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  ProcData* proc = nullptr;
  ReadBuffer* buffer = nullptr;

 private:
  const FilterEntries& vw_;
};

// A chunk boundary as a viewer keeps it: the opaque save block and the stream offset.
struct Boundary {
  unsigned char block[SF_SAVE_BLOCK_SIZE];
  uint32_t offset;
};

std::string Hex(const unsigned char* bytes, size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < count; ++i) text += kDigits[bytes[i] >> 4], text += kDigits[bytes[i] & 0xF];
  return text;
}

uint32_t Tell(const FilterEntries& vw, const Instance& doc) {
  uint32_t offset = 0;
  vw.streamTell(doc.buffer, &offset);
  return offset;
}

}  // namespace

std::string TraceDocument(const FilterLibrary& filter, const std::vector<uint8_t>& document,
                          TraceSettings settings) {
  const FilterEntries& vw = filter.entries();
  MemoryStream stream(document);
  TraceRecorder recorder;
  recorder.SetBreakAnswer([stop = settings.stopAtBreaks](uint32_t kind) -> int16_t {
    return stop && kind == SF_BREAK_PARAGRAPH ? int16_t{SF_BREAK_STOP} : int16_t{0};
  });

  Instance doc(vw, &stream.ops);
  recorder.Install(vw.setUser, vw.setSoRtn, doc.proc);
  FilterFileInfo info{};
  vw.streamOpen(nullptr, nullptr, nullptr, &info, doc.proc);
  vw.streamSection(nullptr, doc.proc);

  if (!settings.stopAtBreaks) {
    vw.streamRead(doc.buffer, doc.proc);  // every break answered 0: one call reads it all
  } else {
    // Every chunk but the last ends after a byte 13 or a format line, so it reads at least one
    // byte: a filter that needs more calls than this has lost its way.
    const uint64_t maxChunks = uint64_t{document.size()} + 2;
    Boundary saved{};
    for (uint64_t chunk = 1;; ++chunk) {
      if (chunk > maxChunks)
        throw Failure("the filter did not reach the end of the document in " + std::to_string(maxChunks) +
                      " chunks");
      if (settings.resume && chunk > 1) {
        vw.setData(saved.block, doc.proc);
        if (vw.streamSeek(doc.buffer, &saved.offset) != 0)
          throw Failure("the filter could not seek back to offset " + std::to_string(saved.offset));
        recorder.Note("# chunk " + std::to_string(chunk) + " at offset " + std::to_string(Tell(vw, doc)) +
                      " resumed with " + Hex(saved.block, sizeof saved.block));
      } else {
        recorder.Note("# chunk " + std::to_string(chunk) + " at offset " + std::to_string(Tell(vw, doc)));
      }
      vw.streamRead(doc.buffer, doc.proc);
      if (recorder.lastBreakKind() == SF_BREAK_DOCUMENT) break;
      if (settings.resume) {
        vw.getData(saved.block, doc.proc);
        saved.offset = Tell(vw, doc);
      }
    }
  }
  vw.streamClose();
  return recorder.Take();
}

}  // namespace sprintcat
