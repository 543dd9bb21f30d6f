// test_document.h -- one document driven through the entry points, with a recording host.
#ifndef SPRINTFILTER_TESTS_SUPPORT_TEST_DOCUMENT_H
#define SPRINTFILTER_TESTS_SUPPORT_TEST_DOCUMENT_H

#include <cstdint>
#include <string>
#include <vector>

#include "scripted_stream.h"
#include "sprintfilter.h"
#include "trace_recorder.h"

namespace sprinttest {

// Bytes from a mix of text and byte values: Bytes({"Ab", 2, "c", 14, 13, 10}).
struct Piece {
  Piece(const char* t) : text(t) {}
  Piece(int b) : byte(b) {}
  const char* text = nullptr;
  int byte = 0;
};
std::vector<uint8_t> Bytes(std::initializer_list<Piece> pieces);

// The byte runs one after another.
std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts);

// The trace lines the default layout sends (tab list and alignment), without the spacing.
std::string DefaultLayoutTrace();
// Tab list lines: SetFormat 21, 30 stops at columns first, first+step, ..., SetFormat 23.
std::string PlainTabListTrace(int firstColumn = 5, int step = 5);
// EmitChar lines for each byte of text.
std::string CharsTrace(const std::string& text);

class TestDocument {
 public:
  explicit TestDocument(std::vector<uint8_t> bytes, StreamScript script = {});
  ~TestDocument();

  // One VwStreamRead; the trace of what it sent. Its result is in lastResult.
  std::string Read();
  // VwStreamRead until the end-of-document break; the whole trace.
  std::string ReadAll(int maxChunks = 10000);

  void AnswerBreaks(int16_t answer) {
    recorder.SetBreakAnswer([answer](uint32_t) { return answer; });
  }

  // From now on the trace also shows the stream operations, each where the filter made it.
  void JournalStreamCalls() {
    stream.journal = [this](const std::string& line) { recorder.Note(line); };
  }

  SaveBlock Save() const;
  void Restore(const SaveBlock& block);
  uint32_t Tell() const;
  int16_t Seek(uint32_t offset);

  ScriptedStream stream;
  sprintcat::TraceRecorder recorder;
  ProcData* proc = nullptr;
  ReadBuffer* buffer = nullptr;
  FilterFileInfo info{};
  int16_t lastResult = 0;  // of the latest VwStreamRead
};

// One chunk as the host saw it: the save block and offset taken at its start, and what it sent.
struct Chunk {
  SaveBlock block;
  uint32_t offset;
  std::string trace;
};

// VwStreamRead until the end-of-document break (at most maxChunks calls, else a test failure),
// noting every boundary as a viewer would.
std::vector<Chunk> ReadChunks(TestDocument& doc, int maxChunks = 1000);

}  // namespace sprinttest

#endif
