// fuzz_host.h -- the host every fuzz target drives the filter with: a stream that misbehaves as
// the first input byte says, and output routines that check each call they receive.
//
// The host uses the public C header only, as a real host does. Each check is a promise the
// filter makes whatever the document and whatever the stream answers; a broken one aborts, so
// that libFuzzer keeps the input (and the replay driver fails). Besides the shape of every call:
// - VwStreamRead answers SF_READ_FAILED exactly when a stream operation failed during the call;
// - every VwStreamRead returns right after a break, and after the first end-of-document break of
//   a call only what the header lists follows (over a faithful stream, with the filter's own save
//   blocks);
// - the work of a reading, host calls and bytes read, stays within the header's bound, so that an
//   input that makes the work grow faster than the document fails as soon as it is large enough.
#ifndef SPRINTFILTER_FUZZ_FUZZ_HOST_H
#define SPRINTFILTER_FUZZ_FUZZ_HOST_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "sprintfilter.h"

#define FUZZ_CHECK(cond, what) ((cond) ? (void)0 : ::sprintfuzz::Fail(__FILE__, __LINE__, what))

namespace sprintfuzz {

[[noreturn]] inline void Fail(const char* file, int line, const char* what) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
  std::abort();
}

// Copies of host data live in blocks of exactly their size, so that the address sanitizer sees a
// read one byte past them.
inline std::unique_ptr<uint8_t[]> ExactCopy(const uint8_t* bytes, size_t size) {
  std::unique_ptr<uint8_t[]> copy(new uint8_t[size]);
  if (size > 0) std::memcpy(copy.get(), bytes, size);
  return copy;
}

// The first input byte, bit by bit:
//   bits 0-1  the most one Read returns: all it is asked for, 1, 7 or 2047 bytes
//   bit  2    Read over-reports: it claims twice what it wrote, plus one (past the window, too),
//             and at the end of its data one more than it was asked for
//   bits 3-4  the operation that misbehaves: none, Read, Seek or Tell
//   bits 5-6  the call of that operation from which every other call misbehaves: the 1st, 2nd, 5th,
//             40th. Those calls fail and lie in turn: a lying Read claims one byte more than it was
//             asked for, a lying Seek answers 0 and does not move, a lying Tell answers 0 and an
//             offset one past the true one.
//   bit  7    a break answer; each target says which
struct Behaviour {
  enum class Op : uint8_t { kNone, kRead, kSeek, kTell };

  uint32_t maxRead = UINT32_MAX;
  bool overReport = false;
  Op failing = Op::kNone;
  uint32_t failFrom = 1;
  bool breakBit = false;

  static Behaviour From(uint8_t byte) {
    static constexpr uint32_t kReadSizes[4] = {UINT32_MAX, 1, 7, 2047};
    static constexpr uint32_t kFailFrom[4] = {1, 2, 5, 40};
    Behaviour b;
    b.maxRead = kReadSizes[byte & 3u];
    b.overReport = (byte & 4u) != 0;
    b.failing = static_cast<Op>((byte >> 3) & 3u);
    b.failFrom = kFailFrom[(byte >> 5) & 3u];
    b.breakBit = (byte & 0x80u) != 0;
    return b;
  }

  // A host that keeps every promise of the stream interface; it differs from another faithful
  // host only in how it splits its reads.
  bool Faithful() const { return !overReport && failing == Op::kNone; }
};

// The host's stream over the document bytes.
struct FuzzStream {
  HostStream ops;  // first, as the filter expects
  std::unique_ptr<uint8_t[]> data;
  uint32_t size = 0;
  uint32_t position = 0;
  Behaviour behaviour;
  uint32_t calls[4] = {};  // per Op, counted from 1

  uint32_t failures = 0;        // operations that answered failure (or over-reported) in this VwStreamRead
  uint64_t hostCalls = 0;       // every Read, Seek and Tell
  uint64_t bytesDelivered = 0;  // what the Reads gave the filter

  uint64_t callCap = UINT64_MAX;  // the work bound so far, kept by the host

  enum class Misbehaviour { kNone, kFail, kLie };
  Misbehaviour Next(Behaviour::Op op) {
    FUZZ_CHECK(++hostCalls <= callCap, "more stream operations than the bound on the work allows");
    const uint32_t n = ++calls[static_cast<int>(op)];
    if (op != behaviour.failing || n < behaviour.failFrom || (n - behaviour.failFrom) % 2 != 0)
      return Misbehaviour::kNone;
    if ((n - behaviour.failFrom) % 4 == 0) {
      ++failures;
      return Misbehaviour::kFail;
    }
    return Misbehaviour::kLie;
  }

  static FuzzStream* Self(HostStream* s) { return reinterpret_cast<FuzzStream*>(s); }

  static int32_t SF_CDECL Unused(HostStream*) {
    Fail(__FILE__, __LINE__, "the filter called a stream operation it never calls");
  }

  static int32_t SF_CDECL Read(HostStream* s, void* buffer, uint32_t count, uint32_t* got) {
    FuzzStream* self = Self(s);
    const Misbehaviour m = self->Next(Behaviour::Op::kRead);
    if (m == Misbehaviour::kFail) {
      *got = count;  // a failing Read that still writes a count: the filter must take it as 0
      return -1;
    }
    const uint32_t left = self->position < self->size ? self->size - self->position : 0;
    const uint32_t n = std::min({count, left, self->behaviour.maxRead});
    if (n > 0) std::memcpy(buffer, self->data.get() + self->position, n);
    self->position += n;
    *got = n;
    if (self->behaviour.overReport) *got = n > 0 ? 2 * n + 1 : count + 1;
    if (m == Misbehaviour::kLie) *got = count + 1;
    if (*got > count)
      ++self->failures;  // more than asked for: a failed Read to the filter
    else
      self->bytesDelivered += *got;
    return 0;
  }

  static int32_t SF_CDECL Seek(HostStream* s, int32_t origin, uint32_t offset) {
    FuzzStream* self = Self(s);
    FUZZ_CHECK(origin == 0 || origin == 2, "Seek origin is neither 0 nor 2");
    const Misbehaviour m = self->Next(Behaviour::Op::kSeek);
    if (m == Misbehaviour::kFail) return -1;
    if (m == Misbehaviour::kNone) self->position = origin == 2 ? self->size + offset : offset;
    return 0;
  }

  static int32_t SF_CDECL Tell(HostStream* s, uint32_t* position) {
    FuzzStream* self = Self(s);
    const Misbehaviour m = self->Next(Behaviour::Op::kTell);
    if (m == Misbehaviour::kFail) return -1;
    *position = m == Misbehaviour::kLie ? self->position + 1 : self->position;
    return 0;
  }

  FuzzStream(const uint8_t* bytes, size_t n, Behaviour b)
      : ops{Unused, Read, Unused, Seek, Tell}, data(ExactCopy(bytes, n)), size(static_cast<uint32_t>(n)), behaviour(b) {
  }
};

// What the host answers to EmitBreak: paragraph ends take the answers in turn, over and over.
struct BreakAnswers {
  int16_t paragraph[4] = {0, 0, 0, 0};
  int paragraphCount = 1;
  int16_t document = 0;
};

inline constexpr uint32_t kUser1 = 0x5EED0001u, kUser2 = 0xC0FFEE02u;

// The header's bound on the work of a reading: host calls (routines and stream operations) and
// bytes read per byte of the document, plus per VwStreamRead call.
inline constexpr uint64_t kCallsPerByte = 64, kBytesPerByte = 16;
inline constexpr uint64_t kCallsPerRead = 6000, kBytesPerRead = 8192;
// The most readings of the document a target makes; the work is checked against it while it runs,
// so that a reading that would not end fails at once, and at the end against the target's own.
inline constexpr uint64_t kMostPasses = 8;

// What a host keeps of a call's text: EmitChar codes, and EmitSpecial codes above 255.
inline constexpr uint32_t kSpecialBase = 0x100;

class FuzzHost;
inline FuzzHost* currentHost = nullptr;  // one document at a time; the routines find it here

// One document through the entry points in the host's order, VwAllocProc to VwFreeProc.
class FuzzHost {
 public:
  FuzzHost(const uint8_t* doc, size_t size, Behaviour b, BreakAnswers answers)
      : stream_(doc, size, b), answers_(answers) {
    FUZZ_CHECK(size <= UINT32_MAX, "document too large for a 32-bit stream");
    currentHost = this;
    CheckEntryTable();
    CheckInfo();
    proc_ = VwAllocProc();
    FUZZ_CHECK(proc_ != nullptr, "VwAllocProc failed");
    VwLocalUp(&stream_.ops, &buffer_, proc_);
    FUZZ_CHECK(buffer_ != nullptr, "VwLocalUp made no read window");
    VwSetUser(kUser1, kUser2, proc_);
    Install(SF_SLOT_EMIT_CHAR, reinterpret_cast<SoRoutine>(OnEmitChar));
    Install(SF_SLOT_EMIT_SPECIAL, reinterpret_cast<SoRoutine>(OnEmitSpecial));
    Install(SF_SLOT_EMIT_TAB_STOP, reinterpret_cast<SoRoutine>(OnEmitTabStop));
    Install(SF_SLOT_EMIT_BREAK, reinterpret_cast<SoRoutine>(OnEmitBreak));
    Install(SF_SLOT_BEGIN_SECTION, reinterpret_cast<SoRoutine>(OnBeginSection));
    Install(SF_SLOT_SET_SPACING, reinterpret_cast<SoRoutine>(OnSetSpacing));
    Install(SF_SLOT_SET_FORMAT, reinterpret_cast<SoRoutine>(OnSetFormat));
    FilterFileInfo info{};
    FUZZ_CHECK(VwStreamOpen(nullptr, nullptr, nullptr, &info, proc_) == 0, "VwStreamOpen did not answer 0");
    FUZZ_CHECK(info.typeCode == 120 && std::strcmp(info.typeName, "Sprint") == 0, "wrong file-type record");
    FUZZ_CHECK(VwStreamSection(nullptr, proc_) == 0, "VwStreamSection did not answer 0");
  }

  ~FuzzHost() {
    VwStreamClose();
    HostStream* back = nullptr;
    VwLocalDown(buffer_, &back);
    FUZZ_CHECK(back == &stream_.ops, "VwLocalDown handed back another stream");
    VwFreeProc(proc_);
    currentHost = nullptr;
  }

  FuzzHost(const FuzzHost&) = delete;
  FuzzHost& operator=(const FuzzHost&) = delete;

  // One VwStreamRead; afterwards hash(), calls(), text() and lastBreak*() describe what it sent.
  void Read() {
    hash_ = kHashStart;
    calls_ = 0;
    lastBreakKind_ = 0;
    callsSinceBreak_ = 0;
    endBreaks_ = 0;
    breakAfterEnd_ = false;
    chunkStartDone_ = false;
    text_.clear();
    stream_.failures = 0;
    ++reads_;
    workCap_ = kCallsPerByte * (uint64_t{stream_.size} + 1) * kMostPasses + kCallsPerRead * reads_;
    stream_.callCap = workCap_;
    const int16_t result = VwStreamRead(buffer_, proc_);
    FUZZ_CHECK(result == (stream_.failures > 0 ? SF_READ_FAILED : 0),
               "VwStreamRead's result does not say whether the stream failed during the call");
    FUZZ_CHECK(callsSinceBreak_ == 0, "a call after the last break of a VwStreamRead");
    if (!chunkStartDone_) text_.clear();  // all of it the echo of a format line read again
    FUZZ_CHECK(!inTabList_, "VwStreamRead returned inside a tab list");
    FUZZ_CHECK(lastBreakKind_ != 0, "VwStreamRead returned without a break");
    FUZZ_CHECK(lastBreakKind_ == SF_BREAK_DOCUMENT || lastBreakAnswer_ == SF_BREAK_STOP,
               "VwStreamRead returned at a paragraph end the host did not stop");
  }

  bool AtEnd() const { return lastBreakKind_ == SF_BREAK_DOCUMENT; }

  SaveBlock Save() const {
    std::unique_ptr<uint8_t[]> out(new uint8_t[SF_SAVE_BLOCK_SIZE]);
    VwGetData(out.get(), proc_);
    SaveBlock block;
    std::memcpy(&block, out.get(), sizeof block);
    return block;
  }
  void Restore(const SaveBlock& block) {
    auto copy = ExactCopy(reinterpret_cast<const uint8_t*>(&block), SF_SAVE_BLOCK_SIZE);
    VwSetData(copy.get(), proc_);
  }
  uint32_t Tell() const {
    uint32_t offset = 0;
    FUZZ_CHECK(VwStreamTell(buffer_, &offset) == 0, "VwStreamTell did not answer 0");
    return offset;
  }
  int16_t Seek(uint32_t offset) {
    const int16_t result = VwStreamSeek(buffer_, &offset);
    FUZZ_CHECK(result == 0 || result == -1, "VwStreamSeek answered neither 0 nor -1");
    return result;
  }

  const Behaviour& behaviour() const { return stream_.behaviour; }
  uint32_t documentSize() const { return stream_.size; }
  uint64_t hash() const { return hash_; }
  uint32_t calls() const { return calls_; }
  uint32_t lastBreakKind() const { return lastBreakKind_; }

  // The EmitChar and EmitSpecial calls of the latest VwStreamRead after its chunk start: after
  // the first tab list ends, which is the default layout's or the end of the format line read
  // again (a chunk without a tab list is all the echo of a format line that ran to the end).
  const std::vector<uint32_t>& text() const { return text_; }

  // Save blocks made by the host: ids from their stack are sent back as they stand, and their
  // format-line offset may lie past the end of the data, where a chunk start finds the end of
  // the document before the text it resumes at. Only the filter's own blocks promise more.
  void HostMadeBlocks() { hostBlocks_ = true; }

  // The work so far against the header's bound, for `passes` readings of the whole document.
  void CheckWork(uint64_t passes) const {
    const uint64_t size = uint64_t{stream_.size} + 1;
    FUZZ_CHECK(routineCalls_ + stream_.hostCalls <= kCallsPerByte * size * passes + kCallsPerRead * reads_,
               "more host calls than the bound on the work of a reading");
    FUZZ_CHECK(stream_.bytesDelivered <= kBytesPerByte * size * passes + kBytesPerRead * reads_,
               "more bytes read than the bound on the work of a reading");
  }

 private:
  static constexpr uint64_t kHashStart = 0xcbf29ce484222325u;  // FNV-1a
  static constexpr uint64_t kHashPrime = 0x100000001b3u;

  void Install(int16_t slot, SoRoutine routine) { VwSetSoRtn(slot, routine, proc_); }

  // VwGetRtns writes exactly SF_ENTRY_COUNT entries at level 22.
  static void CheckEntryTable() {
    std::unique_ptr<VwEntry[]> table(new VwEntry[SF_ENTRY_COUNT]);
    VwGetRtns(table.get(), 22);
    FUZZ_CHECK(table[SF_ENTRY_STREAM_READ] == reinterpret_cast<VwEntry>(VwStreamRead), "entry 2 is not VwStreamRead");
  }

  // Every query code writes inside the 12 bytes a host must provide.
  static void CheckInfo() {
    for (uint32_t code = 0; code <= 16; ++code) {
      std::unique_ptr<uint8_t[]> answer(new uint8_t[SF_INFO_ANSWER_MIN]);
      const uint32_t answered = VwGetInfo(answer.get(), static_cast<uint16_t>(code));
      FUZZ_CHECK(answered == (code >= 1 && code <= 13 ? 1u : 0u), "VwGetInfo answered the wrong codes");
    }
  }

  static FuzzHost* Check(uint32_t user1, uint32_t user2) {
    FUZZ_CHECK(user1 == kUser1 && user2 == kUser2, "an output routine got the wrong userData");
    FUZZ_CHECK(currentHost != nullptr, "an output routine was called with no document open");
    return currentHost;
  }

  void Mix(uint32_t word) {
    for (int i = 0; i < 4; ++i) {
      hash_ ^= (word >> (8 * i)) & 0xFFu;
      hash_ *= kHashPrime;
    }
  }
  // Within one VwStreamRead, after its first end-of-document break, over a faithful stream and
  // the filter's own blocks: the layout of the format line that ran into the end (unless the host
  // stopped there), the attributes of a chunk that started at the end, the line's paragraph
  // break, and the reader's own end. No text, and nothing after the second end.
  enum class Kind { kText, kLayout, kAttributeOn, kParagraph, kEnd, kOther };
  void CheckAfterEnd(Kind kind, int16_t answer = 0) {
    if (endBreaks_ == 0) {
      if (kind == Kind::kEnd) {
        endBreaks_ = 1;
        firstEndAnswer_ = answer;
      }
      return;
    }
    if (hostBlocks_ || !stream_.behaviour.Faithful()) return;
    FUZZ_CHECK(endBreaks_ == 1, "a call after the second end-of-document break of a VwStreamRead");
    switch (kind) {
      case Kind::kText: Fail(__FILE__, __LINE__, "text after an end-of-document break");
      case Kind::kLayout:
        FUZZ_CHECK(firstEndAnswer_ != SF_BREAK_STOP && !breakAfterEnd_, "layout after an end the host stopped at");
        break;
      case Kind::kAttributeOn:
        FUZZ_CHECK(!breakAfterEnd_, "an attribute after the format line's paragraph break");
        break;
      case Kind::kParagraph:
        FUZZ_CHECK(!breakAfterEnd_, "two paragraph breaks after an end-of-document break");
        breakAfterEnd_ = true;
        break;
      case Kind::kEnd: endBreaks_ = 2; break;
      case Kind::kOther: Fail(__FILE__, __LINE__, "an unexpected call after an end-of-document break");
    }
  }

  void Call(uint32_t slot, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0) {
    FUZZ_CHECK(++routineCalls_ + stream_.hostCalls <= workCap_, "more host calls than the bound on the work allows");
    ++callsSinceBreak_;
    ++calls_;
    Mix(slot);
    Mix(a);
    Mix(b);
    Mix(c);
    Mix(d);
  }

  static void SF_CDECL OnEmitChar(uint32_t ch, uint32_t user1, uint32_t user2) {
    FuzzHost* h = Check(user1, user2);
    FUZZ_CHECK(ch <= 255, "EmitChar beyond 255");
    FUZZ_CHECK(!h->inTabList_, "EmitChar inside a tab list");
    h->CheckAfterEnd(Kind::kText);
    h->text_.push_back(ch);
    h->Call(SF_SLOT_EMIT_CHAR, ch);
  }

  static void SF_CDECL OnEmitSpecial(uint32_t code, uint32_t user1, uint32_t user2) {
    FuzzHost* h = Check(user1, user2);
    FUZZ_CHECK(code == 1 || code == 3 || code == 4 || code == 6, "EmitSpecial with an unknown code");
    FUZZ_CHECK(!h->inTabList_, "EmitSpecial inside a tab list");
    h->CheckAfterEnd(Kind::kText);
    h->text_.push_back(kSpecialBase + code);
    h->Call(SF_SLOT_EMIT_SPECIAL, code);
  }

  static void SF_CDECL OnEmitTabStop(const TabStopRecord* stop, uint32_t user1, uint32_t user2) {
    FuzzHost* h = Check(user1, user2);
    FUZZ_CHECK(h->inTabList_, "EmitTabStop outside SetFormat 21 .. 23");
    FUZZ_CHECK(++h->stopsInList_ <= 30, "more than 30 tab stops in a list");
    // The lists of layouts have fill 0 and only plain stops; the lists of aligned-tab marks have
    // fill 32 on every stop.
    FUZZ_CHECK(stop->fillChar == 0 || stop->fillChar == 32, "tab stop fill neither 0 nor 32");
    if (h->stopsInList_ == 1) h->listFill_ = stop->fillChar;
    FUZZ_CHECK(stop->fillChar == h->listFill_, "tab stops of one list with different fills");
    FUZZ_CHECK(stop->kind == SF_TAB_PLAIN || (stop->kind == SF_TAB_ALIGNED && stop->fillChar == 32),
               "tab stop of an unknown kind, or aligned in a layout's list");
    FUZZ_CHECK(stop->kind == SF_TAB_ALIGNED || stop->alignChar == 0, "plain tab stop with an alignment character");
    FUZZ_CHECK(stop->alignChar >= -1 && stop->alignChar <= 255, "alignment character outside -1 .. 255");
    h->CheckAfterEnd(Kind::kLayout);
    h->Call(SF_SLOT_EMIT_TAB_STOP, stop->kind, static_cast<uint32_t>(stop->alignChar), stop->fillChar,
            static_cast<uint32_t>(stop->position));
  }

  static int16_t SF_CDECL OnEmitBreak(uint32_t kind, uint32_t zero, uint32_t user1, uint32_t user2) {
    FuzzHost* h = Check(user1, user2);
    FUZZ_CHECK(kind == SF_BREAK_PARAGRAPH || kind == SF_BREAK_DOCUMENT, "EmitBreak of an unknown kind");
    FUZZ_CHECK(zero == 0, "EmitBreak's second word is not 0");
    FUZZ_CHECK(!h->inTabList_, "EmitBreak inside a tab list");
    int16_t answer = h->answers_.document;
    if (kind == SF_BREAK_PARAGRAPH) {
      answer = h->answers_.paragraph[h->nextParagraphAnswer_];
      h->nextParagraphAnswer_ = (h->nextParagraphAnswer_ + 1) % h->answers_.paragraphCount;
    }
    h->lastBreakKind_ = kind;
    h->lastBreakAnswer_ = answer;
    h->CheckAfterEnd(kind == SF_BREAK_DOCUMENT ? Kind::kEnd : Kind::kParagraph, answer);
    h->Call(SF_SLOT_EMIT_BREAK, kind, static_cast<uint32_t>(answer));
    h->callsSinceBreak_ = 0;
    return answer;
  }

  static void SF_CDECL OnBeginSection(uint32_t a, uint32_t b, uint32_t c, uint32_t user1, uint32_t user2) {
    FuzzHost* h = Check(user1, user2);
    FUZZ_CHECK(a == 0 && b == 0 && c == 0, "BeginSection with words other than 0");
    h->Call(SF_SLOT_BEGIN_SECTION);
  }

  static void SF_CDECL OnSetSpacing(uint32_t mode, uint32_t height, uint32_t a, uint32_t b, uint32_t user1,
                                    uint32_t user2) {
    FuzzHost* h = Check(user1, user2);
    FUZZ_CHECK(mode == 3 && a == 0 && b == 0 && height <= 0xFFFF, "SetSpacing out of shape");
    FUZZ_CHECK(!h->inTabList_, "SetSpacing inside a tab list");
    h->CheckAfterEnd(Kind::kLayout);
    h->Call(SF_SLOT_SET_SPACING, height);
  }

  static void SF_CDECL OnSetFormat(uint32_t sub, int32_t a, int32_t b, int32_t c, uint32_t user1, uint32_t user2) {
    FuzzHost* h = Check(user1, user2);
    switch (sub) {
      case SF_FORMAT_ATTRIBUTE:
        FUZZ_CHECK(h->hostBlocks_ || a == 2 || a == 3 || a == 4 || (a >= 10 && a <= 13), "unknown attribute id");
        FUZZ_CHECK(a >= 0 && a <= 255 && (b == 0 || b == 1) && c == 0, "SetFormat 8 out of shape");
        break;
      case SF_FORMAT_ALIGNMENT: FUZZ_CHECK(a >= 1 && a <= 4 && b == 0 && c == 0, "SetFormat 12 out of shape"); break;
      case SF_FORMAT_INDENTS: break;
      case SF_FORMAT_TABS_BEGIN:
        FUZZ_CHECK(!h->inTabList_, "a tab list began inside another");
        h->inTabList_ = true;
        h->stopsInList_ = 0;
        break;
      case SF_FORMAT_TABS_END:
        FUZZ_CHECK(h->inTabList_ && h->stopsInList_ == 30, "a tab list ended without its 30 stops");
        h->inTabList_ = false;
        if (!h->chunkStartDone_) {
          h->chunkStartDone_ = true;
          h->text_.clear();  // the echo of the format line read again
        }
        break;
      default: Fail(__FILE__, __LINE__, "SetFormat with an unknown sub-code");
    }
    if (sub != SF_FORMAT_TABS_BEGIN && sub != SF_FORMAT_TABS_END)
      FUZZ_CHECK(!h->inTabList_, "SetFormat inside a tab list");
    FUZZ_CHECK(sub == SF_FORMAT_INDENTS || sub == SF_FORMAT_ATTRIBUTE || sub == SF_FORMAT_ALIGNMENT ||
                   (a == 0 && b == 0 && c == 0),
               "SetFormat 21 or 23 with words other than 0");
    h->CheckAfterEnd(sub != SF_FORMAT_ATTRIBUTE ? Kind::kLayout : b == 1 ? Kind::kAttributeOn : Kind::kOther);
    h->Call(SF_SLOT_SET_FORMAT, sub, static_cast<uint32_t>(a), static_cast<uint32_t>(b), static_cast<uint32_t>(c));
  }

  FuzzStream stream_;
  BreakAnswers answers_;
  ProcData* proc_ = nullptr;
  ReadBuffer* buffer_ = nullptr;

  uint64_t hash_ = kHashStart;
  uint32_t calls_ = 0;
  uint32_t lastBreakKind_ = 0;
  int16_t lastBreakAnswer_ = 0;
  int nextParagraphAnswer_ = 0;
  uint32_t callsSinceBreak_ = 0;
  int endBreaks_ = 0;  // end-of-document breaks in this VwStreamRead, up to 2
  int16_t firstEndAnswer_ = 0;
  bool breakAfterEnd_ = false;  // a paragraph break came after the first end
  bool chunkStartDone_ = false;
  std::vector<uint32_t> text_;
  uint64_t routineCalls_ = 0;
  uint64_t reads_ = 0;
  uint64_t workCap_ = UINT64_MAX;
  bool hostBlocks_ = false;
  bool inTabList_ = false;
  int stopsInList_ = 0;
  uint32_t listFill_ = 0;
};

}  // namespace sprintfuzz

#endif
