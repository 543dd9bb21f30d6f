// null_host.cpp -- the host floor: a host whose routines do nothing, reading a document file
// through the filter exactly as sprintcat does (the library loaded at run time, the same file
// stream), so that sprintcat's time over this one is what rendering costs.
//
//   null_host [--filter PATH] [--stop-at-breaks] [--memory] FILE
// --stop-at-breaks answers 1 to every paragraph break and reads the document one VwStreamRead per
// chunk; --memory reads the file whole first and hands the filter a stream over memory, so that
// the file stream's own cost shows as the difference.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hosting/file_stream.h"
#include "hosting/filter_instance.h"
#include "hosting/library_loader.h"
#include "hosting/memory_stream.h"
#include "layout/failure.h"

namespace {

bool stopAtBreaks = false;
uint32_t lastBreakKind = 0;

void SF_CDECL NoChar(uint32_t, uint32_t, uint32_t) {}
void SF_CDECL NoSpecial(uint32_t, uint32_t, uint32_t) {}
void SF_CDECL NoTabStop(const TabStopRecord*, uint32_t, uint32_t) {}
int16_t SF_CDECL AnswerBreak(uint32_t kind, uint32_t, uint32_t, uint32_t) {
  lastBreakKind = kind;
  return stopAtBreaks && kind == SF_BREAK_PARAGRAPH ? int16_t{SF_BREAK_STOP} : int16_t{0};
}
void SF_CDECL NoSection(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void SF_CDECL NoSpacing(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void SF_CDECL NoFormat(uint32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t) {}

// The chunk loop of sprintcat's reader with nothing behind the routines; false when a chunk failed.
bool Read(const sprinthosting::FilterEntries& vw, HostStream* stream) {
  sprinthosting::FilterInstance doc(vw, stream);
  vw.setUser(0, 0, doc.proc);
  vw.setSoRtn(SF_SLOT_EMIT_CHAR, reinterpret_cast<SoRoutine>(NoChar), doc.proc);
  vw.setSoRtn(SF_SLOT_EMIT_SPECIAL, reinterpret_cast<SoRoutine>(NoSpecial), doc.proc);
  vw.setSoRtn(SF_SLOT_EMIT_TAB_STOP, reinterpret_cast<SoRoutine>(NoTabStop), doc.proc);
  vw.setSoRtn(SF_SLOT_EMIT_BREAK, reinterpret_cast<SoRoutine>(AnswerBreak), doc.proc);
  vw.setSoRtn(SF_SLOT_BEGIN_SECTION, reinterpret_cast<SoRoutine>(NoSection), doc.proc);
  vw.setSoRtn(SF_SLOT_SET_SPACING, reinterpret_cast<SoRoutine>(NoSpacing), doc.proc);
  vw.setSoRtn(SF_SLOT_SET_FORMAT, reinterpret_cast<SoRoutine>(NoFormat), doc.proc);
  FilterFileInfo info{};
  vw.streamOpen(nullptr, nullptr, nullptr, &info, doc.proc);
  vw.streamSection(nullptr, doc.proc);
  do {
    if (vw.streamRead(doc.buffer, doc.proc) != 0) return false;
  } while (lastBreakKind != SF_BREAK_DOCUMENT);
  vw.streamClose();
  return true;
}

std::vector<uint8_t> Whole(std::FILE* file) {
  std::vector<uint8_t> bytes;
  uint8_t piece[64 * 1024];
  for (size_t n; (n = std::fread(piece, 1, sizeof piece, file)) > 0;) bytes.insert(bytes.end(), piece, piece + n);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  std::string filterPath, path;
  bool inMemory = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--filter") == 0 && i + 1 < argc) {
      filterPath = argv[++i];
    } else if (std::strcmp(argv[i], "--stop-at-breaks") == 0) {
      stopAtBreaks = true;
    } else if (std::strcmp(argv[i], "--memory") == 0) {
      inMemory = true;
    } else if (path.empty()) {
      path = argv[i];
    } else {
      std::fprintf(stderr, "usage: null_host [--filter PATH] [--stop-at-breaks] [--memory] FILE\n");
      return 2;
    }
  }
  try {
    sprinthosting::FilterLibrary library(filterPath.empty() ? sprinthosting::DefaultFilterPath() : filterPath);
    sprinthosting::DocumentFile document(path);
    bool read;
    if (inMemory) {
      const std::vector<uint8_t> bytes = Whole(document.file());
      sprinthosting::MemoryStream stream(bytes);
      read = Read(library.entries(), &stream.ops);
    } else {
      sprinthosting::FileStream stream(document.file());
      read = Read(library.entries(), &stream.ops);
    }
    if (!read) {
      std::fprintf(stderr, "null_host: the stream of %s failed\n", document.name().c_str());
      return 1;
    }
  } catch (const sprintlayout::Failure& e) {
    std::fprintf(stderr, "null_host: %s\n", e.what());
    return 1;
  }
  return 0;
}
