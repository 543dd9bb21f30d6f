// style_book.h -- the named styles of a word-processor form (ODT, DOCX): one per distinct set of
// properties, numbered in the order they are first used, written out once the body is; and how
// a character style names and sets its attributes.
//
// Internal to the host side. Equal layouts share a style, so the book grows with the number of
// distinct layouts a document has (its format lines, and the aligned stops its tables set), not
// with its length. It holds them in memory up to a budget, which a working document stays well
// within; past it, the styles to come go to an unnamed temporary file, read back in order when
// the styles are written, so that a document of any number of layouts is converted in bounded
// memory. Those later styles are shared only with the styles kept in memory and with the latest
// ones spilled (as many as half the budget holds): a layout met again after that is a new style
// of the same properties, which a reader shows the same.
#ifndef SPRINTFILTER_RENDER_WORD_STYLE_BOOK_H
#define SPRINTFILTER_RENDER_WORD_STYLE_BOOK_H

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "layout/attributes.h"
#include "render/shared/output.h"

namespace sprintrender {

// The memory budget of a style book: StyleBook::kMemoryBudget, or less where the environment's
// SPRINTFILTER_STYLE_MEMORY (bytes) says so, as the tests do to spill the styles of a small document.
size_t StyleMemoryBudget();

class StyleBook {
 public:
  // What the styles kept in memory may take, counted as their properties' bytes and a node each.
  static constexpr size_t kMemoryBudget = size_t{8} << 20;

  explicit StyleBook(size_t memoryBudget = kMemoryBudget) : budget_(memoryBudget) {}
  ~StyleBook();
  StyleBook(const StyleBook&) = delete;
  StyleBook& operator=(const StyleBook&) = delete;

  // The number (from 1) of the style with these properties, made if it is new.
  size_t Number(const std::string& properties) {
    if (auto found = kept_.find(properties); found != kept_.end()) return found->second;
    if (spill_ != nullptr || failed() || keptBytes_ + Cost(properties) > budget_) return Spilled(properties);
    keptBytes_ += Cost(properties);
    auto at = kept_.emplace(properties, kept_.size() + 1).first;
    keptStyles_.push_back(&at->first);
    return at->second;
  }
  size_t size() const { return keptStyles_.size() + spilled_; }

  // Each style's properties, in the order of their numbers, handed to write(number, properties);
  // the errno of a temporary file that failed, or 0.
  template <class Write>
  int ForEach(Write write);

 private:
  static constexpr size_t kNodeCost = 96;  // a node of the map, its key, its place in the list
  static size_t Cost(const std::string& properties) { return properties.size() + kNodeCost; }
  bool failed() const { return error_ != 0; }
  // A style past the budget: one of the latest spilled, or a new one written to the temporary file.
  size_t Spilled(const std::string& properties);
  // The next spilled style's properties into to; false at the end or on a failure (error_).
  bool ReadSpilled(std::string& to);

  const size_t budget_;
  std::unordered_map<std::string, size_t> kept_;
  std::vector<const std::string*> keptStyles_;  // into kept_, whose keys do not move
  size_t keptBytes_ = 0;
  std::FILE* spill_ = nullptr;  // the styles past the budget, each its length (4 bytes) and properties
  size_t spilled_ = 0;
  std::unordered_map<std::string, size_t> recent_;  // the latest spilled, up to half the budget
  size_t recentBytes_ = 0;
  int error_ = 0;  // errno of the temporary file's failure
};

template <class Write>
int StyleBook::ForEach(Write write) {
  size_t number = 0;
  for (const std::string* properties : keptStyles_) write(++number, std::string_view(*properties));
  if (spill_ == nullptr || failed()) return error_;
  if (std::fflush(spill_) != 0 || std::fseek(spill_, 0, SEEK_SET) != 0) error_ = errno != 0 ? errno : EIO;
  std::string properties;
  for (size_t i = 0; i < spilled_ && ReadSpilled(properties); ++i) write(++number, std::string_view(properties));
  return error_;
}

// A character style's attributes as it sets them: a double underline is not a single one as well,
// and text both raised and lowered is raised.
constexpr sprintlayout::AttributeSet StyledAttributes(sprintlayout::AttributeSet set) {
  if (sprintlayout::Has(set, sprintlayout::Attribute::kDoubleUnderline))
    set &= static_cast<sprintlayout::AttributeSet>(~sprintlayout::Bit(sprintlayout::Attribute::kUnderline));
  if (sprintlayout::Has(set, sprintlayout::Attribute::kSuperscript))
    set &= static_cast<sprintlayout::AttributeSet>(~sprintlayout::Bit(sprintlayout::Attribute::kSubscript));
  return set;
}

// A character style's name as a word processor lists it: its attributes' names, one space apart
// ("Bold Italic").
inline void WriteCharacterStyleName(Output& out, sprintlayout::AttributeSet set) {
  static constexpr const char* kNames[sprintlayout::kAttributeCount] = {
      "Bold", "Underline", "Italic", "Superscript", "Subscript", "Highlight", "Double Underline"};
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
