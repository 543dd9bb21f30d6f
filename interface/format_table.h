// format_table.h -- the formats this filter reads: one entry, Sprint (internal).
#ifndef SPRINTFILTER_INTERFACE_FORMAT_TABLE_H
#define SPRINTFILTER_INTERFACE_FORMAT_TABLE_H

#include <cstdint>

namespace sprint {

struct FormatEntry {
  uint16_t fileId;
  uint8_t typeCode;
  char typeName[41];  // NUL-terminated, at most 40 characters
};

inline constexpr FormatEntry kFormatTable[] = {{1022, 120, "Sprint"}};
inline constexpr int kFormatCount = sizeof kFormatTable / sizeof kFormatTable[0];

inline constexpr uint32_t kFileInfoWord = 0x10100;  // second word of every FilterFileInfo

}  // namespace sprint

#endif
