// proc_data.h -- the per-document instance record and the save block it begins with (internal).
// Not part of the public C interface: hosts see ProcData only as an opaque pointer.
#ifndef SPRINTFILTER_INTERFACE_PROC_DATA_H
#define SPRINTFILTER_INTERFACE_PROC_DATA_H

#include <bit>
#include <cstddef>
#include <cstdint>

#include "memory.h"
#include "sprintfilter.h"

namespace sprint {

inline constexpr int kTabStopCount = 30;   // every layout has exactly 30 tab stops
inline constexpr int kAttrStackSize = 8;   // attrStack entries
inline constexpr int kAttrFlagCount = 7;   // attrFlags entries
inline constexpr uint32_t kNoFormatLine = 0xFFFFFFFFu;  // formatLinePos before the first byte 11

inline constexpr uint16_t kDefaultLineHeight = 240;  // twips: one line
inline constexpr uint32_t kDefaultRightMargin = 9360;  // twips: column 65
inline constexpr int16_t kDefaultTabInterval = 5;    // columns
inline constexpr int32_t kTwipsPerColumn = 144;
inline constexpr uint8_t kAlignLeft = 1, kAlignRight = 2, kAlignCentred = 3, kAlignJustified = 4;

}  // namespace sprint

struct ProcData {
  SaveBlock save;                         // carried across chunk boundaries; must come first
  uint32_t leftIndent;                    // twips
  uint32_t rightMargin;                   // twips, a position on the line
  int16_t tabInterval;                    // columns by which a short tab list is carried on
  uint8_t alignedTabBits[4];              // bit n set: tab stop n is aligned
  int32_t tabColumns[sprint::kTabStopCount];  // tab-stop positions in columns
  uint8_t opened;                         // 1 once VwStreamOpen has set the document state
  uint8_t reading;                        // 1 while a VwStreamRead runs: its routines cannot start another
  SoRoutine routines[SF_SLOT_COUNT];      // slot n is entry n - 1; null is the default routine
  uint32_t userData[2];                   // end every output-routine call
  sprint::MemHandle blockHandle;          // the record's own memory block
};

// Hosts and stored save blocks rely on this layout, on every platform.
static_assert(std::endian::native == std::endian::little, "the save block is stored little-endian");
static_assert(sizeof(SaveBlock) == SF_SAVE_BLOCK_SIZE);
static_assert(offsetof(SaveBlock, formatLinePos) == 0);
static_assert(offsetof(SaveBlock, attrFlags) == 4);
static_assert(offsetof(SaveBlock, endGuard) == 11);
static_assert(offsetof(SaveBlock, alignment) == 12);
static_assert(offsetof(SaveBlock, attrStack) == 13);
static_assert(offsetof(SaveBlock, unused21) == 21);
static_assert(offsetof(SaveBlock, attrDepth) == 22);
static_assert(offsetof(SaveBlock, alignedTabCount) == 24);
static_assert(offsetof(SaveBlock, lineHeight) == 26);
static_assert(offsetof(SaveBlock, firstIndent) == 28);
static_assert(offsetof(SaveBlock, unused32) == 32);
static_assert(offsetof(ProcData, save) == 0);
static_assert(sizeof(TabStopRecord) == 16);
static_assert(offsetof(TabStopRecord, kind) == 0 && offsetof(TabStopRecord, alignChar) == 4 &&
              offsetof(TabStopRecord, fillChar) == 8 && offsetof(TabStopRecord, position) == 12);
static_assert(offsetof(FilterFileInfo, typeCode) == 0 && offsetof(FilterFileInfo, infoWord) == 4 &&
              offsetof(FilterFileInfo, typeName) == 8 && sizeof(FilterFileInfo::typeName) >= 41);
static_assert(offsetof(HostStream, Read) == 1 * sizeof(void*) && offsetof(HostStream, Seek) == 3 * sizeof(void*) &&
              offsetof(HostStream, Tell) == 4 * sizeof(void*) && sizeof(HostStream) == 5 * sizeof(void*));

#endif
