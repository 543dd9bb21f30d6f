// test_document.cpp -- the host's calling order, from VwAllocProc to VwFreeProc, for tests.
#include "test_document.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace sprinttest {

std::vector<uint8_t> Bytes(std::initializer_list<Piece> pieces) {
  std::vector<uint8_t> out;
  for (const Piece& p : pieces) {
    // Text ends at its first zero byte, so a zero in the document has to be given as a number.
    if (p.text != nullptr)
      out.insert(out.end(), p.text, p.text + std::strlen(p.text));
    else
      out.push_back(static_cast<uint8_t>(p.byte));
  }
  return out;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::string PlainTabListTrace(int firstColumn, int step) {
  std::string s = "SetFormat 21 0 0 0\n";
  // Positions go out at 144 to a column: with the defaults the stops run from 5 * 144 = 720 to 150
  // * 144 = 21600.
  for (int i = 0; i < 30; ++i) s += "EmitTabStop 1 0 0 " + std::to_string((firstColumn + step * i) * 144) + "\n";
  return s + "SetFormat 23 0 0 0\n";
}

std::string DefaultLayoutTrace() { return PlainTabListTrace() + "SetFormat 12 1 0 0\n"; }

std::string CharsTrace(const std::string& text) {
  std::string s;
  // Going through unsigned char keeps bytes above 127 positive. Only printable ASCII gets the
  // quoted form: "A" gives "EmitChar 65 'A'", a line feed just "EmitChar 10".
  for (unsigned char c : text) {
    s += "EmitChar " + std::to_string(c);
    if (c >= 32 && c < 127) s += std::string(" '") + static_cast<char>(c) + "'";
    s += "\n";
  }
  return s;
}

TestDocument::TestDocument(std::vector<uint8_t> bytes, StreamScript script) : stream(std::move(bytes), script) {
  proc = VwAllocProc();
  if (proc == nullptr) throw std::runtime_error("VwAllocProc failed");
  VwLocalUp(&stream.ops, &buffer, proc);
  if (buffer == nullptr) throw std::runtime_error("VwLocalUp failed");
  // The routines go in before the open and section calls, so that what those send reaches the
  // recorder.
  recorder.Install(VwSetUser, VwSetSoRtn, proc);
  VwStreamOpen(nullptr, nullptr, nullptr, &info, proc);
  VwStreamSection(nullptr, proc);
  recorder.Take();  // the BeginSection line
}

// Runs before the members are destroyed, so the stream is still there while the buffer and then
// the instance are given up.
TestDocument::~TestDocument() {
  VwStreamClose();
  HostStream* back = nullptr;
  if (buffer != nullptr) VwLocalDown(buffer, &back);
  if (proc != nullptr) VwFreeProc(proc);
}

std::string TestDocument::Read() {
  lastResult = VwStreamRead(buffer, proc);
  return recorder.Take();
}

std::string TestDocument::ReadAll(int maxChunks) {
  std::string all;
  for (int i = 0; i < maxChunks; ++i) {
    all += Read();
    // The limit on chunks turns a document that never sends its end break into an exception
    // instead of an endless loop.
    if (recorder.lastBreakKind() == SF_BREAK_DOCUMENT) return all;
  }
  throw std::runtime_error("document did not end");
}

SaveBlock TestDocument::Save() const {
  SaveBlock b;
  VwGetData(&b, proc);
  return b;
}

void TestDocument::Restore(const SaveBlock& block) { VwSetData(&block, proc); }

uint32_t TestDocument::Tell() const {
  uint32_t offset = 0;
  VwStreamTell(buffer, &offset);
  return offset;
}

// The call gets the address of this function's own copy, so the caller's offset stays as it was.
int16_t TestDocument::Seek(uint32_t offset) { return VwStreamSeek(buffer, &offset); }

std::vector<Chunk> ReadChunks(TestDocument& doc, int maxChunks) {
  std::vector<Chunk> chunks;
  for (int i = 0; i < maxChunks; ++i) {
    // Braced initializers are evaluated left to right and before the Read below, so block and
    // offset both describe the chunk's start.
    Chunk c{doc.Save(), doc.Tell(), {}};
    c.trace = doc.Read();
    chunks.push_back(c);
    if (doc.recorder.lastBreakKind() == SF_BREAK_DOCUMENT) return chunks;
  }
  // Unlike ReadAll, this marks the test failed without throwing, and the caller still gets the
  // chunks read so far.
  ADD_FAILURE() << "document did not end";
  return chunks;
}

}  // namespace sprinttest
