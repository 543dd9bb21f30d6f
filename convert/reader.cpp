// reader.cpp -- the reader loop: every byte of the text through the control-byte table.
//
// A chunk ends just after a byte 13 or a format line whose break the host answered with
// SF_BREAK_STOP, or at the end of the data. Since a host may resume at any such boundary, each
// chunk first tells the host the layout and the attributes in force there.
#include "reader.h"

#include "aligned_tabs.h"
#include "attributes.h"
#include "chunk_state.h"
#include "control_bytes.h"
#include "default_layout.h"
#include "format_line.h"
#include "output.h"

namespace sprint {

namespace {

void StartChunk(ReadBuffer* rb, ProcData* pd) {
  if (pd->save.formatLinePos == kNoFormatLine) {
    ApplyDefaultLayout(pd);
    SetSpacing(pd, pd->save.lineHeight);
  } else {
    // The most recent format line, read again from the byte after its 11. A failed seek is in
    // the stream's failure flag, which the chunk reports.
    const uint32_t chunkStart = TellBuffer(rb);
    SeekBuffer(rb, pd->save.formatLinePos, kSeekFromStart);
    ReadFormatLine(rb, pd, LineReading::kAgain);
    SeekBuffer(rb, chunkStart, kSeekFromStart);
  }
  ReissueAttributes(pd);
}

bool HostStops(const ProcData* pd, uint32_t kind) { return EmitBreak(pd, kind) == SF_BREAK_STOP; }

// The window's cursor and end, held in registers by the reader loop: written back to the window
// only before what reads through it (the refill, a mark's look-ahead, a format line) and before
// the call returns, and taken up again after. Output routines cannot move the window meanwhile:
// while VwStreamRead runs, the entry points refuse them that (sprintfilter.h).
struct Cursor {
  uint8_t* p;
  uint8_t* end;

  explicit Cursor(const ReadBuffer* rb) { Load(rb); }
  void Load(const ReadBuffer* rb) {
    p = rb->next;
    end = p + (rb->remaining > 0 ? rb->remaining : 0);
  }
  void Store(ReadBuffer* rb) const {
    rb->remaining = static_cast<int16_t>(end - p);
    rb->next = p;
  }
};

// What the chunk reports: whether the host's stream failed it somewhere.
int16_t ChunkResult(const ReadBuffer* rb) { return rb->streamFailed ? int16_t{SF_READ_FAILED} : int16_t{0}; }

}  // namespace

int16_t ReadChunk(ReadBuffer* rb, ProcData* pd) {
  ChunkState cs;
  rb->streamFailed = false;  // a failed VwStreamSeek before this call was reported by its own result
  StartChunk(rb, pd);

  // The routines and userData cannot change while VwStreamRead runs: they too stay in registers.
  const auto emit = SlotRoutine<EmitCharRoutine>(pd, SF_SLOT_EMIT_CHAR);
  const uint32_t user1 = pd->userData[0], user2 = pd->userData[1];
  Cursor at(rb);
  for (;;) {
    // A run of text bytes: EmitChar for each, up to the next control byte or the window's end.
    if (emit != nullptr) {
      for (; at.p != at.end && *at.p >= kFirstTextByte; ++at.p) emit(*at.p, user1, user2);
    } else {
      while (at.p != at.end && *at.p >= kFirstTextByte) ++at.p;
    }
    int16_t byte;
    if (at.p != at.end) {
      byte = *at.p++;  // the control byte that ended the run, taken as GetByte takes it
    } else {
      at.Store(rb);
      byte = GetByte(rb);  // refills the window
      at.Load(rb);
      if (byte >= kFirstTextByte) {  // the first byte of a new window
        EmitChar(pd, static_cast<uint32_t>(byte));
        continue;
      }
      if (byte == kEndOfData) {
        EmitBreak(pd, SF_BREAK_DOCUMENT);  // the answer is not read
        return ChunkResult(rb);
      }
    }

    const ControlEntry& entry = kControlTable[byte];
    switch (entry.action) {
      case ControlAction::kIgnore:
        break;
      case ControlAction::kOpenAttribute:
        OpenAttribute(pd, entry.arg);
        break;
      case ControlAction::kCloseAttribute:
        CloseAttribute(pd);
        break;
      case ControlAction::kGuardClose:
        pd->save.endGuard = 1;
        break;
      case ControlAction::kStepPair:
        StepAttributePair(pd, entry.arg, entry.arg2);
        break;
      case ControlAction::kAlignedTabMark:
        at.Store(rb);
        MarkAlignedTab(rb, pd, &cs);
        at.Load(rb);
        break;
      case ControlAction::kTab:
        if (!cs.tabPending) EmitSpecial(pd, SF_SPECIAL_TAB);  // else the mark sent it already
        cs.tabPending = false;
        break;
      case ControlAction::kFormatLine:
        at.Store(rb);
        pd->save.formatLinePos = TellBuffer(rb);
        ReadFormatLine(rb, pd, LineReading::kInText);
        at.Load(rb);
        if (HostStops(pd, SF_BREAK_PARAGRAPH)) return ChunkResult(rb);
        break;
      case ControlAction::kParagraphEnd:
        pd->save.alignedTabCount = 0;
        if (HostStops(pd, SF_BREAK_PARAGRAPH)) {
          at.Store(rb);
          return ChunkResult(rb);
        }
        break;
      case ControlAction::kSpecial:
        EmitSpecial(pd, entry.arg);
        break;
      case ControlAction::kChar:
        EmitChar(pd, entry.arg);
        break;
    }
  }
}

}  // namespace sprint
