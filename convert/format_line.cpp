// format_line.cpp -- the format-line interpreter: keys I, J, L, R, Spacing and T.
//
// A line is a run of keys separated by commas and closed by a byte 10. Its printable bytes are
// echoed to the host, so that the host can show the line; its keys set the layout, and the
// end-of-line step announces the whole layout. Key letters count only at the top level; inside a
// value they are ordinary bytes of it.
#include "format_line.h"

#include <cstring>

#include "control_bytes.h"
#include "output.h"
#include "spacing_tab_keys.h"
#include "tab_list.h"

namespace sprint {

namespace {

constexpr int16_t kComma = ',';
constexpr int16_t kSpace = ' ';
constexpr int kMaxValueDigits = 3;

struct KeysSeen {  // keys this line has had; Spacing needs no flag
  bool firstIndent = false, justify = false, leftIndent = false, rightMargin = false, tabs = false;
};

struct ColumnValue {
  uint32_t columns = 0;  // the first three digits, or 0 when there were none
  bool hasDigit = false;
  int16_t end = kEndOfData;  // the byte that ended the value
};

bool IsDigit(int16_t byte) { return byte >= '0' && byte <= '9'; }

int32_t RightIndent(const ProcData* pd) { return static_cast<int32_t>(kDefaultRightMargin - pd->rightMargin); }

void SendIndents(const ProcData* pd) {
  SetFormat(pd, SF_FORMAT_INDENTS, static_cast<int32_t>(pd->leftIndent), RightIndent(pd),
            static_cast<int32_t>(pd->save.firstIndent));
}

// value: any bytes up to (',' | 13 | end); every byte but the end is echoed.
ColumnValue ReadColumnValue(LineReader* in, const ProcData* pd) {
  ColumnValue v;
  int digits = 0;
  for (;;) {
    const int16_t byte = in->Next();
    if (byte == kComma || byte == kByteReturn || byte == kEndOfData) {
      v.end = byte;
      return v;
    }
    EmitChar(pd, static_cast<uint32_t>(byte));
    if (IsDigit(byte) && digits < kMaxValueDigits) {
      v.columns = v.columns * 10 + static_cast<uint32_t>(byte - '0');
      v.hasDigit = true;
      ++digits;
    }
  }
}

void EchoEndingComma(const ProcData* pd, const ColumnValue& v) {
  if (v.end == kComma) EmitChar(pd, static_cast<uint32_t>(kComma));
}

// I value: first-line indent, announced at once with the indents stored so far.
void ReadFirstIndentKey(LineReader* in, ProcData* pd) {
  const ColumnValue v = ReadColumnValue(in, pd);
  pd->save.firstIndent = v.columns * kTwipsPerColumn;
  EchoEndingComma(pd, v);
  SendIndents(pd);
}

// L value | R value: stored only when the value has a digit; announced later.
void ReadMarginKey(LineReader* in, ProcData* pd, uint32_t* field) {
  const ColumnValue v = ReadColumnValue(in, pd);
  if (v.hasDigit) *field = v.columns * kTwipsPerColumn;
  EchoEndingComma(pd, v);
}

void SetAlignment(ProcData* pd, uint8_t alignment) {
  pd->save.alignment = alignment;
  SetFormat(pd, SF_FORMAT_ALIGNMENT, alignment, 0, 0);
}

// J (' ' ('R' | 'C' | any) | any): nothing read here is echoed or dispatched again.
void ReadJustifyKey(LineReader* in, ProcData* pd) {
  if (in->Next() != kSpace) {
    SetAlignment(pd, kAlignJustified);  // sent even when already justified
    return;
  }
  const int16_t which = in->Next();
  if (which == 'R' && pd->save.alignment != kAlignRight) SetAlignment(pd, kAlignRight);
  if (which == 'C' && pd->save.alignment != kAlignCentred) SetAlignment(pd, kAlignCentred);
}

// The layout outside the save block as the end of the line leaves it: the margins and tabs the
// line lacked fall back, and no stop is aligned. Every chunk start rebuilds these from its line.
void SettleLineLayout(ProcData* pd, const KeysSeen& seen) {
  if (!seen.rightMargin) pd->rightMargin = kDefaultRightMargin;
  if (!seen.leftIndent) pd->leftIndent = 0;
  if (!seen.tabs) SetDefaultTabColumns(pd);
  std::memset(pd->alignedTabBits, 0, sizeof pd->alignedTabBits);
}

// The end-of-line step: keys the line lacked fall back, and the whole layout is announced.
void FinishFormatLine(ProcData* pd, const KeysSeen& seen) {
  SettleLineLayout(pd, seen);
  SetSpacing(pd, pd->save.lineHeight);
  if (!seen.firstIndent && pd->save.firstIndent != 0) {
    pd->save.firstIndent = 0;
    SendIndents(pd);
  }
  SendPlainTabList(pd);
  if (!seen.justify && pd->save.alignment != kAlignLeft) SetAlignment(pd, kAlignLeft);
}

// The rest of a long line, past its first byte after the bytes that count, up to and including
// its next byte 10. True when the data ends there instead.
bool SkipRestOfLine(ReadBuffer* rb) {
  for (;;) {
    const int16_t byte = GetByte(rb);
    if (byte == kByteLineFeed) return false;
    if (byte == kEndOfData) return true;
  }
}

// What stands past the bytes that count of a line whose budget is spent.
enum class PastTheCut { kEndOfData, kLineEnd, kLongLine };

PastTheCut LookPastTheCut(const LineReader& in) {
  if (!in.cut) return PastTheCut::kEndOfData;
  return in.past == kByteLineFeed ? PastTheCut::kLineEnd : PastTheCut::kLongLine;
}

}  // namespace

// line: (key | any byte)* (10 | end), of which the first kFormatLineMax bytes count
void ReadFormatLine(ReadBuffer* rb, ProcData* pd, LineReading reading) {
  LineReader reader{rb, kFormatLineMax};
  LineReader* in = &reader;
  KeysSeen seen;
  for (;;) {
    const int16_t byte = in->Next();
    if (byte >= kFirstTextByte) EmitChar(pd, static_cast<uint32_t>(byte));  // key letters too
    switch (byte) {
      case kEndOfData: {
        // Past the bytes that count, one byte, read when they ran out, tells whether the data ends
        // there (the line is then no longer than they are, and the data ends it), the line does,
        // or a longer line goes on. A chunk start need not know where a longer line ends: it seeks
        // back to its chunk.
        const PastTheCut past = LookPastTheCut(reader);
        const bool longLineEnds =
            past == PastTheCut::kLongLine && (reading == LineReading::kAgain || !SkipRestOfLine(rb));
        if (past == PastTheCut::kLineEnd || longLineEnds) {
          FinishFormatLine(pd, seen);
          return;
        }
        if (EmitBreak(pd, SF_BREAK_DOCUMENT) == SF_BREAK_STOP) {
          // What the keys stored stays. A longer line, which every chunk start ends where its bytes
          // that count do, also leaves the margins and tabs such a reading leaves, so that its I key
          // announces the same indents at every chunk start.
          if (past == PastTheCut::kLongLine) SettleLineLayout(pd, seen);
          return;
        }
        FinishFormatLine(pd, seen);
        return;
      }
      case kByteLineFeed:
        FinishFormatLine(pd, seen);
        return;
      case kByteShownAsSpace:
        EmitChar(pd, static_cast<uint32_t>(kSpace));
        break;
      case 'I':
        seen.firstIndent = true;
        ReadFirstIndentKey(in, pd);
        break;
      case 'J':
        seen.justify = true;
        ReadJustifyKey(in, pd);
        break;
      case 'L':
        seen.leftIndent = true;
        ReadMarginKey(in, pd, &pd->leftIndent);
        break;
      case 'R':
        seen.rightMargin = true;
        ReadMarginKey(in, pd, &pd->rightMargin);
        break;
      case 'S':
      case 's':
        ReadSpacingKey(in, pd);
        break;
      case 'T':
        seen.tabs = true;
        ReadTabKey(in, pd);
        break;
      default:
        break;  // commas, spaces and other text were echoed above; other control bytes are dropped
    }
  }
}

}  // namespace sprint
