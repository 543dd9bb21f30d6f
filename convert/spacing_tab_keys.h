// spacing_tab_keys.h -- the two format-line keys that carry more than a column number (internal).
#ifndef SPRINTFILTER_CONVERT_SPACING_TAB_KEYS_H
#define SPRINTFILTER_CONVERT_SPACING_TAB_KEYS_H

#include <cstdint>

#include "line_reader.h"
#include "proc_data.h"

namespace sprint {

inline constexpr int kMaxSpacingText = 23;  // bytes of the number, and of the unit

// After an S or s: reads "pacing", a number and a unit, and sets lineHeight. Echoes nothing.
void ReadSpacingKey(LineReader* in, ProcData* pd);

// Digits with at most one point, as hundredths modulo 65536: "1.5" is 150.
uint16_t ParseHundredths(const char* text);

// After a T: reads up to 30 columns, echoing them, then carries the list on to 30 stops.
void ReadTabKey(LineReader* in, ProcData* pd);

}  // namespace sprint

#endif
