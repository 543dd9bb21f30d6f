// document_reader.cpp -- the chunk loop, with save blocks kept and put back as a viewer does.
#include "hosting/document_reader.h"

#include "hosting/filter_instance.h"
#include "hosting/routines.h"
#include "layout/failure.h"

namespace sprinthosting {

namespace {

// A chunk boundary as a viewer keeps it: the opaque save block and the stream offset.
struct Boundary {
  uint8_t block[SF_SAVE_BLOCK_SIZE];
  uint32_t offset;
};

}  // namespace

ReadOutcome ReadDocument(const FilterEntries& vw, HostStream* stream, sprintlayout::CallSink& sink,
                         ReadSettings settings, const sprintrender::Output* out, const std::string& documentName) {
  Routines routines(sink);
  routines.StopAtParagraphs(settings.stopAtBreaks);
  routines.Watch(out);
  FilterInstance doc(vw, stream);
  routines.Install(vw.setUser, vw.setSoRtn, doc.proc);
  FilterFileInfo info{};
  vw.streamOpen(nullptr, nullptr, nullptr, &info, doc.proc);
  vw.streamSection(nullptr, doc.proc);

  ReadOutcome outcome = ReadOutcome::kComplete;
  Boundary saved{};
  for (uint64_t chunk = 1;; ++chunk) {
    const bool resumed = settings.resume && chunk > 1;
    if (resumed) {
      vw.setData(saved.block, doc.proc);
      if (vw.streamSeek(doc.buffer, &saved.offset) != 0)
        throw sprintlayout::Failure("the filter could not seek back to offset " + std::to_string(saved.offset) +
                                    " of " + documentName);
    }
    const uint32_t start = doc.Tell();
    sink.ChunkStart(chunk, start, resumed ? saved.block : nullptr);
    if (vw.streamRead(doc.buffer, doc.proc) != 0) outcome = ReadOutcome::kStreamFailed;
    routines.HandOnHeld();
    if (out != nullptr && out->failed()) return ReadOutcome::kOutputFailed;
    if (outcome != ReadOutcome::kComplete || routines.lastBreakKind() == SF_BREAK_DOCUMENT) break;
    // Every chunk but the last ends after a byte 13 or a format line, so it reads at least one
    // byte: a filter that stands still has lost its way.
    const uint32_t end = doc.Tell();
    if (end <= start)
      throw sprintlayout::Failure("the filter made no progress at offset " + std::to_string(start) + " of " +
                                  documentName);
    if (settings.resume) {
      vw.getData(saved.block, doc.proc);
      saved.offset = end;
    }
  }
  vw.streamClose();
  sink.DocumentEnd();
  return outcome;
}

}  // namespace sprinthosting
