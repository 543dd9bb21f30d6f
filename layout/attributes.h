// attributes.h -- the host's meaning of the filter's attribute ids, special codes and spacing mode.
//
// Internal to the host layer. The filter names attributes only by id; what each id looks like is
// this host's choice, made once here, and every renderer reads it from this table.
#ifndef SPRINTFILTER_LAYOUT_ATTRIBUTES_H
#define SPRINTFILTER_LAYOUT_ATTRIBUTES_H

#include <cstdint>
#include <optional>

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

struct AttributeMeaning {
  uint8_t id;          // as SetFormat(8, id, on, 0) names it
  Attribute attribute;
  const char* name;    // as the README and error messages call it
};

// One entry per attribute id the filter sends, in Attribute order.
extern const AttributeMeaning kAttributeTable[kAttributeCount];

// The attribute an id stands for; none for an id the filter never sends.
std::optional<Attribute> AttributeOfId(uint32_t id);

}  // namespace sprintlayout

#endif
