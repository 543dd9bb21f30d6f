// control_bytes.h -- the meaning of bytes 0 to 31 in the text, as one table (internal).
#ifndef SPRINTFILTER_CONVERT_CONTROL_BYTES_H
#define SPRINTFILTER_CONVERT_CONTROL_BYTES_H

#include <cstdint>

namespace sprint {

inline constexpr int16_t kByteAlignedTabMark = 6;
inline constexpr int16_t kByteTab = 9;
inline constexpr int16_t kByteLineFeed = 10;  // ends a format line; ignored in the text
inline constexpr int16_t kByteFormatLine = 11;
inline constexpr int16_t kByteReturn = 13;    // ends a paragraph
inline constexpr int16_t kByteShownAsSpace = 31;
inline constexpr int16_t kFirstTextByte = 32;
inline constexpr int16_t kControlByteCount = 32;

enum class ControlAction : uint8_t {
  kIgnore,          // nothing is sent and no state changes
  kOpenAttribute,   // OpenAttribute(arg)
  kCloseAttribute,  // byte 14
  kGuardClose,      // byte 15: the next byte 14 only clears the guard
  kStepPair,        // StepAttributePair(arg, arg2)
  kAlignedTabMark,  // byte 6
  kTab,             // byte 9
  kFormatLine,      // byte 11
  kParagraphEnd,    // byte 13
  kSpecial,         // EmitSpecial(arg)
  kChar,            // EmitChar(arg)
};

struct ControlEntry {
  ControlAction action;
  uint8_t arg;   // attribute id, special code or character
  uint8_t arg2;  // the pair's other attribute id
};

// Indexed by the byte. Keep the entries in byte order.
inline constexpr ControlEntry kControlTable[kControlByteCount] = {
    /*  0 */ {ControlAction::kIgnore, 0, 0},
    /*  1 */ {ControlAction::kIgnore, 0, 0},
    /*  2 */ {ControlAction::kOpenAttribute, 2, 0},
    /*  3 */ {ControlAction::kIgnore, 0, 0},
    /*  4 */ {ControlAction::kIgnore, 0, 0},
    /*  5 */ {ControlAction::kOpenAttribute, 3, 0},
    /*  6 */ {ControlAction::kAlignedTabMark, 0, 0},
    /*  7 */ {ControlAction::kIgnore, 0, 0},
    /*  8 */ {ControlAction::kIgnore, 0, 0},
    /*  9 */ {ControlAction::kTab, 0, 0},
    /* 10 */ {ControlAction::kIgnore, 0, 0},
    /* 11 */ {ControlAction::kFormatLine, 0, 0},
    /* 12 */ {ControlAction::kSpecial, 4, 0},
    /* 13 */ {ControlAction::kParagraphEnd, 0, 0},
    /* 14 */ {ControlAction::kCloseAttribute, 0, 0},
    /* 15 */ {ControlAction::kGuardClose, 0, 0},
    /* 16 */ {ControlAction::kIgnore, 0, 0},
    /* 17 */ {ControlAction::kStepPair, 10, 11},
    /* 18 */ {ControlAction::kIgnore, 0, 0},
    /* 19 */ {ControlAction::kStepPair, 11, 10},
    /* 20 */ {ControlAction::kIgnore, 0, 0},
    /* 21 */ {ControlAction::kOpenAttribute, 4, 0},
    /* 22 */ {ControlAction::kIgnore, 0, 0},
    /* 23 */ {ControlAction::kOpenAttribute, 13, 0},
    /* 24 */ {ControlAction::kOpenAttribute, 12, 0},
    /* 25 */ {ControlAction::kIgnore, 0, 0},
    /* 26 */ {ControlAction::kIgnore, 0, 0},
    /* 27 */ {ControlAction::kIgnore, 0, 0},
    /* 28 */ {ControlAction::kSpecial, 6, 0},
    /* 29 */ {ControlAction::kIgnore, 0, 0},
    /* 30 */ {ControlAction::kSpecial, 3, 0},
    /* 31 */ {ControlAction::kChar, 32, 0},  // shown as a space
};

static_assert(kControlTable[kByteAlignedTabMark].action == ControlAction::kAlignedTabMark);
static_assert(kControlTable[kByteTab].action == ControlAction::kTab);
static_assert(kControlTable[kByteFormatLine].action == ControlAction::kFormatLine);
static_assert(kControlTable[kByteReturn].action == ControlAction::kParagraphEnd);
static_assert(kControlTable[kByteShownAsSpace].action == ControlAction::kChar);

}  // namespace sprint

#endif
