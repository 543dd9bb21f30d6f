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

constexpr int16_t kWindowEnded = -2;  // SendTextRun reached the end of the window

// EmitChar for every text byte from the window's position up to the next control byte, which it
// then takes as GetByte would and returns; kWindowEnded at the end of the window. Cursor, end,
// routine and userData stay in registers for the whole run, and the window is written back once,
// at its end: while VwStreamRead runs, the entry points refuse the routines' calls that would move
// the window or change the routines (sprintfilter.h).
inline int16_t SendTextRun(ReadBuffer* rb, const ProcData* pd) {
  if (rb->remaining > 0) {
    uint8_t* p = rb->next;
    uint8_t* const end = p + rb->remaining;
    if (const auto emit = SlotRoutine<EmitCharRoutine>(pd, SF_SLOT_EMIT_CHAR)) {
      const uint32_t user1 = pd->userData[0], user2 = pd->userData[1];
      for (; p != end && *p >= kFirstTextByte; ++p) emit(*p, user1, user2);
    } else {
      while (p != end && *p >= kFirstTextByte) ++p;
    }
    if (p != end) {
      rb->remaining = static_cast<int16_t>(end - p - 1);
      rb->next = p + 1;
      return *p;
    }
    rb->remaining = 0;
    rb->next = p;
  }
  return kWindowEnded;
}

// What the chunk reports: whether the host's stream failed it somewhere.
int16_t ChunkResult(const ReadBuffer* rb) { return rb->streamFailed ? int16_t{SF_READ_FAILED} : int16_t{0}; }

}  // namespace

int16_t ReadChunk(ReadBuffer* rb, ProcData* pd) {
  ChunkState cs;
  rb->streamFailed = false;  // a failed VwStreamSeek before this call was reported by its own result
  StartChunk(rb, pd);

  for (;;) {
    int16_t byte = SendTextRun(rb, pd);
    if (byte == kWindowEnded) byte = GetByte(rb);  // refills the window
    if (byte >= kFirstTextByte) {  // the first byte of a new window
      EmitChar(pd, static_cast<uint32_t>(byte));
      continue;
    }
    if (byte == kEndOfData) {
      EmitBreak(pd, SF_BREAK_DOCUMENT);  // the answer is not read
      return ChunkResult(rb);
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
        MarkAlignedTab(rb, pd, &cs);
        break;
      case ControlAction::kTab:
        if (!cs.tabPending) EmitSpecial(pd, SF_SPECIAL_TAB);  // else the mark sent it already
        cs.tabPending = false;
        break;
      case ControlAction::kFormatLine:
        pd->save.formatLinePos = TellBuffer(rb);
        ReadFormatLine(rb, pd, LineReading::kInText);
        if (HostStops(pd, SF_BREAK_PARAGRAPH)) return ChunkResult(rb);
        break;
      case ControlAction::kParagraphEnd:
        pd->save.alignedTabCount = 0;
        if (HostStops(pd, SF_BREAK_PARAGRAPH)) return ChunkResult(rb);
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
