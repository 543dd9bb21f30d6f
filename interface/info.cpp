// info.cpp -- VwGetInfo: fixed answers about the filter, its formats and its build.
#include <cstdint>
#include <cstring>

#include "format_table.h"
#include "sprintfilter.h"

namespace {

using namespace sprint;

// __DATE__ and __TIME__ are this file's own build moment; SOURCE_DATE_EPOCH pins them.
constexpr char kBuildDate[] = __DATE__;  // "Mmm dd yyyy", day padded with a space
constexpr char kBuildTime[] = __TIME__;  // "hh:mm:ss"
static_assert(sizeof kBuildDate == 12 && sizeof kBuildTime == 9);

// Fixed 16-bit answers by code; codes 7 to 9 and 12, 13 are answered apart.
struct Fixed16 {
  uint16_t code, value;
};
constexpr Fixed16 kFixed16[] = {
    {1, SF_SAVE_BLOCK_SIZE}, {2, 176}, {3, 0}, {4, 400}, {5, 440}, {6, kFormatCount}, {10, 0}, {11, 0},
};
constexpr uint16_t kCodeLast = 13;
constexpr uint16_t kCodeZero32 = 13;

template <typename T>
void Put(void* answer, T value) {
  std::memcpy(answer, &value, sizeof value);  // the buffer need not be aligned
}

}  // namespace

extern "C" uint32_t SF_CDECL VwGetInfo(void* answer, uint16_t code) {
  if (answer == nullptr || code == 0 || code > kCodeLast) return 0;
  for (const Fixed16& f : kFixed16) {
    if (f.code == code) {
      Put(answer, f.value);
      return 1;
    }
  }
  switch (code) {
    case SF_INFO_FILE_IDS:
      for (int i = 0; i < kFormatCount; ++i) Put(static_cast<char*>(answer) + 2 * i, kFormatTable[i].fileId);
      break;
    case SF_INFO_BUILD_DATE:
      std::memcpy(answer, kBuildDate, sizeof kBuildDate);
      break;
    case SF_INFO_BUILD_TIME:
      std::memcpy(answer, kBuildTime, sizeof kBuildTime);
      break;
    case SF_INFO_MARKER:
      Put(answer, uint32_t{SF_FILTER_MARKER});
      break;
    case kCodeZero32:
      Put(answer, uint32_t{0});
      break;
  }
  return 1;
}
