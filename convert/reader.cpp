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

// What the chunk reports: whether the host's stream failed it somewhere.
int16_t ChunkResult(const ReadBuffer* rb) { return rb->streamFailed ? int16_t{SF_READ_FAILED} : int16_t{0}; }

}  // namespace

int16_t ReadChunk(ReadBuffer* rb, ProcData* pd) {
  ChunkState cs;
  rb->streamFailed = false;  // a failed VwStreamSeek before this call was reported by its own result
  StartChunk(rb, pd);

  for (;;) {
    const int16_t byte = GetByte(rb);
    if (byte >= kFirstTextByte) {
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
