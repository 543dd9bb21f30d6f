// spacing_tab_keys.cpp -- reading the Spacing key into a line height and the T key into 30 tab columns.
//
// The format defines both with wrap-around: hundredths are 16-bit, the line height keeps the low
// 16 bits of a 32-bit product, and tab columns are 32-bit and may run negative. All of it is done
// in unsigned types so that every wrap is defined.
#include "spacing_tab_keys.h"

#include "control_bytes.h"
#include "output.h"

namespace sprint {

namespace {

constexpr int16_t kComma = ',';
constexpr int16_t kSpace = ' ';
constexpr int16_t kPoint = '.';
constexpr int kMaxTabDigits = 3;

bool IsDigit(int16_t byte) { return byte >= '0' && byte <= '9'; }

// Twips per hundredth of each unit, as a fraction; the quotient is truncated.
struct SpacingUnit {
  char name[3];
  uint32_t numerator, denominator;
};
constexpr SpacingUnit kSpacingUnits[] = {
    {"cm", 720, 127},  {"in", 144, 10}, {"li", 24, 10}, {"mm", 720, 1270},
    {"po", 2, 10},     {"pt", 2, 10},   {"pi", 24, 10},
};
constexpr char kEmptyUnit[] = "li";
constexpr uint16_t kUnknownUnitHeight = 240;

uint16_t LineHeight(uint16_t hundredths, const char* unit, int unitLength) {
  if (unitLength == 0) {
    unit = kEmptyUnit;
    unitLength = 2;
  }
  if (unitLength >= 2)
    for (const SpacingUnit& u : kSpacingUnits)
      if (unit[0] == u.name[0] && unit[1] == u.name[1])
        return static_cast<uint16_t>(uint32_t{hundredths} * u.numerator / u.denominator);
  return kUnknownUnitHeight;  // one byte never matches
}

}  // namespace

uint16_t ParseHundredths(const char* text) {
  uint16_t whole = 0;
  while (*text != '\0' && *text != '.') whole = static_cast<uint16_t>(whole * 10u + static_cast<unsigned>(*text++ - '0'));
  if (*text != '.') return static_cast<uint16_t>(whole * 100u);
  ++text;
  uint16_t frac = 0;
  int decimals = 0;
  for (; decimals < 2 && *text != '\0'; ++decimals) frac = static_cast<uint16_t>(frac * 10u + static_cast<unsigned>(*text++ - '0'));
  if (decimals == 1) return static_cast<uint16_t>((whole * 10u + frac) * 10u);
  return static_cast<uint16_t>(whole * 100u + frac);
}

// Spacing: "pacing" ' '* number unit (',' | 13 | ' ' | end)
void ReadSpacingKey(LineReader* in, ProcData* pd) {
  for (const char* want = "pacing"; *want != '\0'; ++want)
    if (in->Next() != *want) return;  // the byte that differs is lost

  int16_t byte = in->Next();
  while (byte == kSpace) byte = in->Next();

  char number[kMaxSpacingText + 1];
  int numberLength = 0;
  bool hasPoint = false;
  while (numberLength < kMaxSpacingText && (IsDigit(byte) || (byte == kPoint && !hasPoint))) {
    hasPoint = hasPoint || byte == kPoint;
    number[numberLength++] = static_cast<char>(byte);
    byte = in->Next();
  }
  number[numberLength] = '\0';

  // The byte that ended the number starts the unit.
  char unit[kMaxSpacingText + 1];
  int unitLength = 0;
  while (byte != kComma && byte != kByteReturn && byte != kSpace && byte != kEndOfData) {
    unit[unitLength++] = static_cast<char>(byte);
    byte = in->Next();
    if (unitLength == kMaxSpacingText) break;  // cut here; the byte just read is consumed too
  }
  unit[unitLength] = '\0';

  pd->save.lineHeight = LineHeight(ParseHundredths(number), unit, unitLength);
}

// T: (entry (' ' | 13 | end))* with at most 30 entries, up to (',' | 13 | end)
void ReadTabKey(LineReader* in, ProcData* pd) {
  int stored = 0;
  for (;;) {
    int16_t byte = in->Next();
    if (byte == kComma || byte == kByteReturn || byte == kEndOfData) break;  // consumed, not echoed
    if (stored == kTabStopCount) break;  // the rest of the list is read at the top level

    uint32_t column = 0;
    int digits = 0;
    for (;;) {
      EmitChar(pd, static_cast<uint32_t>(byte));
      if (IsDigit(byte) && digits < kMaxTabDigits) {
        column = column * 10 + static_cast<uint32_t>(byte - '0');
        ++digits;
      }
      byte = in->Next();
      if (byte == kSpace) {
        EmitChar(pd, static_cast<uint32_t>(kSpace));
        break;
      }
      if (byte == kByteReturn || byte == kEndOfData) break;  // not echoed
    }
    pd->tabColumns[stored++] = static_cast<int32_t>(column);
    if (byte == kByteReturn || byte == kEndOfData) break;
  }

  // With no entry the first stop of the list in force stays and gives the step, as one entry would.
  const int given = stored > 0 ? stored : 1;
  const uint32_t step = given >= 2 ? static_cast<uint32_t>(pd->tabColumns[given - 1]) -
                                         static_cast<uint32_t>(pd->tabColumns[given - 2])
                                   : static_cast<uint32_t>(pd->tabColumns[0]);
  pd->tabInterval = static_cast<int16_t>(step);  // keeps the low 16 bits
  const auto interval = static_cast<uint32_t>(static_cast<int32_t>(pd->tabInterval));  // widened with its sign
  for (int i = given; i < kTabStopCount; ++i)
    pd->tabColumns[i] = static_cast<int32_t>(static_cast<uint32_t>(pd->tabColumns[i - 1]) + interval);
}

}  // namespace sprint
