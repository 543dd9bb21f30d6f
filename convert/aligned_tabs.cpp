// aligned_tabs.cpp -- looking ahead from a byte 6 for its tab and that tab's alignment character.
//
// Mark n of a paragraph makes tab stop n aligned. Its tab is the first byte 9 after it, before
// the next byte 6; the byte after that tab is the character the stop aligns on. The tab is sent
// at once, where the mark stands, and the byte 9 itself then sends nothing (tabPending).
#include "aligned_tabs.h"

#include "control_bytes.h"
#include "output.h"
#include "tab_list.h"

namespace sprint {

namespace {
constexpr uint32_t kAlignedListFill = 32;
}

void SendAlignedTabList(const ProcData* pd, const int16_t* alignChars) {
  SendTabList(pd, alignChars, kAlignedListFill);
}

void MarkAlignedTab(ReadBuffer* rb, ProcData* pd, ChunkState* cs) {
  const uint32_t mark = TellBuffer(rb);
  const int16_t stop = pd->save.alignedTabCount;
  bool newBit = false;

  // There are 30 stops. A later mark, or a count from a save block outside 0..29, has no stop to
  // align: it takes no tab, and its byte 9 stays an ordinary tab where it stands.
  if (stop >= 0 && stop < kTabStopCount) {
    for (;;) {
      int16_t byte = GetByte(rb);
      if (byte == kEndOfData || byte == kByteAlignedTabMark) break;
      if (byte != kByteTab) continue;
      cs->alignChars[stop] = GetByte(rb);  // not examined: may even be a 6 or the end of data
      cs->tabPending = true;
      uint8_t& bits = pd->alignedTabBits[stop / 8];
      const auto bit = static_cast<uint8_t>(1u << (stop % 8));
      newBit = (bits & bit) == 0;
      bits = static_cast<uint8_t>(bits | bit);
      pd->save.alignedTabCount = static_cast<int16_t>(stop + 1);
      break;  // a mark takes one tab; what lies beyond it up to the next 6 changes nothing
    }
    SeekBuffer(rb, mark, kSeekFromStart);
  }

  if (newBit) SendAlignedTabList(pd, cs->alignChars);
  if (cs->tabPending) EmitSpecial(pd, SF_SPECIAL_TAB);
}

}  // namespace sprint
