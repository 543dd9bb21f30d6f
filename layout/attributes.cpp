// attributes.cpp -- the one table that gives the filter's attribute ids their meaning.
#include "layout/attributes.h"

#include <array>

namespace sprintlayout {

// constexpr, so that the table by id below is made from it as the program is built.
constexpr AttributeMeaning kAttributeTable[kAttributeCount] = {
    {SF_ATTR_BOLD, Attribute::kBold, "bold"},
    {SF_ATTR_UNDERLINE, Attribute::kUnderline, "underline"},
    {SF_ATTR_ITALIC, Attribute::kItalic, "italic"},
    {SF_ATTR_SUPERSCRIPT, Attribute::kSuperscript, "superscript"},
    {SF_ATTR_SUBSCRIPT, Attribute::kSubscript, "subscript"},
    {SF_ATTR_HIGHLIGHT, Attribute::kHighlight, "highlight"},
    {SF_ATTR_DOUBLE_UNDERLINE, Attribute::kDoubleUnderline, "double underline"},
};

namespace {

constexpr std::array<AttributeSet, kAttributeIdLimit> MakeBitOfId() {
  std::array<AttributeSet, kAttributeIdLimit> bits{};
  for (int a = 0; a < kAttributeCount; ++a) bits[kAttributeTable[a].id] = Bit(kAttributeTable[a].attribute);
  return bits;
}

}  // namespace

constexpr std::array<AttributeSet, kAttributeIdLimit> kAttributeBitOfId = MakeBitOfId();

}  // namespace sprintlayout
