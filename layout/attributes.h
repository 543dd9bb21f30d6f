// attributes.h -- the host's meaning of the filter's attribute ids, special codes and spacing mode.
//
// Internal to the host layer. The filter names attributes only by id; what each id looks like is
// this host's choice, made once here, and every renderer reads it from this table.
#ifndef SPRINTFILTER_LAYOUT_ATTRIBUTES_H
#define SPRINTFILTER_LAYOUT_ATTRIBUTES_H

#include <array>
#include <cstdint>

#include "sprintfilter.h"

namespace sprintlayout {

// The attributes in the order of their bits in an AttributeSet.
enum class Attribute : uint8_t {
  kBold,
  kUnderline,
  kItalic,
  kSuperscript,
  kSubscript,
  kHighlight,
  kDoubleUnderline,
};
constexpr int kAttributeCount = 7;

// The attributes on for a run of text, one bit per Attribute.
using AttributeSet = uint8_t;
constexpr AttributeSet Bit(Attribute a) { return static_cast<AttributeSet>(1u << static_cast<unsigned>(a)); }
constexpr bool Has(AttributeSet set, Attribute a) { return (set & Bit(a)) != 0; }
constexpr AttributeSet kAllAttributes = static_cast<AttributeSet>((1u << kAttributeCount) - 1);

struct AttributeMeaning {
  uint8_t id;  // as SetFormat(8, id, on, 0) names it
  Attribute attribute;
  const char* name;  // as the README and error messages call it
};

// One entry per attribute id the filter sends, in Attribute order.
extern const AttributeMeaning kAttributeTable[kAttributeCount];

// Ids below this may name an attribute; every id in kAttributeTable is.
constexpr uint32_t kAttributeIdLimit = 16;
static_assert(SF_ATTR_BOLD < kAttributeIdLimit && SF_ATTR_UNDERLINE < kAttributeIdLimit &&
              SF_ATTR_ITALIC < kAttributeIdLimit && SF_ATTR_SUPERSCRIPT < kAttributeIdLimit &&
              SF_ATTR_SUBSCRIPT < kAttributeIdLimit && SF_ATTR_HIGHLIGHT < kAttributeIdLimit &&
              SF_ATTR_DOUBLE_UNDERLINE < kAttributeIdLimit);

// kAttributeTable by id: the bit of the attribute each id stands for, 0 for an id the filter
// never sends. A document switches attributes every few words, so an id is one load.
extern const std::array<AttributeSet, kAttributeIdLimit> kAttributeBitOfId;

// The bit of the attribute an id stands for; 0 for an id the filter never sends.
inline AttributeSet AttributeBitOfId(uint32_t id) { return id < kAttributeIdLimit ? kAttributeBitOfId[id] : 0; }

}  // namespace sprintlayout

#endif
