// style_book.h -- the named styles of a word-processor form (ODT, DOCX): one per distinct set of
// properties, numbered in the order they are first used, written out once the body is; and how
// a character style names and sets its attributes.
//
// Internal to the host side. Equal layouts share a style, so the book grows with the number of
// distinct layouts a document has (its format lines, and the aligned stops its tables set), not
// with its length.
#ifndef SPRINTFILTER_RENDER_STYLE_BOOK_H
#define SPRINTFILTER_RENDER_STYLE_BOOK_H

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "layout/attributes.h"
#include "render/shared/output.h"

namespace sprintrender {

class StyleBook {
 public:
  // The number (from 1) of the style with these properties, made if it is new.
  size_t Number(const std::string& properties) {
    auto [at, fresh] = numbers_.try_emplace(properties, styles_.size() + 1);
    if (fresh) styles_.push_back(&at->first);
    return at->second;
  }
  size_t size() const { return styles_.size(); }
  // The properties of style number (from 1).
  std::string_view properties(size_t number) const { return *styles_[number - 1]; }

 private:
  std::unordered_map<std::string, size_t> numbers_;
  std::vector<const std::string*> styles_;  // into numbers_, whose keys do not move
};

// A character style's attributes as it sets them: a double underline is not a single one as well,
// and text both raised and lowered is raised.
constexpr sprintlayout::AttributeSet StyledAttributes(sprintlayout::AttributeSet set) {
  if (sprintlayout::Has(set, sprintlayout::Attribute::kDoubleUnderline)) set &= static_cast<sprintlayout::AttributeSet>(~sprintlayout::Bit(sprintlayout::Attribute::kUnderline));
  if (sprintlayout::Has(set, sprintlayout::Attribute::kSuperscript)) set &= static_cast<sprintlayout::AttributeSet>(~sprintlayout::Bit(sprintlayout::Attribute::kSubscript));
  return set;
}

// A character style's name as a word processor lists it: its attributes' names, one space apart
// ("Bold Italic").
inline void WriteCharacterStyleName(Output& out, sprintlayout::AttributeSet set) {
  static constexpr const char* kNames[sprintlayout::kAttributeCount] = {"Bold",      "Underline", "Italic",          "Superscript",
                                                          "Subscript", "Highlight", "Double Underline"};
  bool first = true;
  for (int a = 0; a < sprintlayout::kAttributeCount; ++a)
    if (sprintlayout::Has(set, static_cast<sprintlayout::Attribute>(a))) {
      if (!first) out.Put(' ');
      out.Write(kNames[a]);
      first = false;
    }
}

}  // namespace sprintrender

#endif
