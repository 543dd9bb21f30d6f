// text_line.h -- the text form's line of cells, one per column, kept as parallel arrays: the
// bytes, their kinds, their attributes and the soft-hyphen marks.
//
// Internal to the host side. Prose lands on a line as runs of bytes with one set of attributes,
// so a run is a copy of its bytes, a fill of its attributes and marks, and kinds read off the
// bytes; a line is written, wrapped and trimmed on the byte string. Every blank (a space, a
// tab's or an indent's fill, a hard space) holds ' ' as its byte, so the bytes alone are what a
// line shows wherever a cell is its code page's character or a blank.
#ifndef SPRINTFILTER_RENDER_TEXT_TEXT_LINE_H
#define SPRINTFILTER_RENDER_TEXT_TEXT_LINE_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "layout/attributes.h"
#include "render/shared/byte_runs.h"

namespace sprintrender {

// kRaised, kLowered: a character of a raised or lowered run shown as its Unicode super- or
// subscript form (set as a line is written). kChar and kSpace are 0 and 1, so that the kind of a
// text byte is (byte == ' ').
enum class CellKind : uint8_t { kChar, kSpace, kFill, kHardSpace, kRaised, kLowered };
static_assert(static_cast<uint8_t>(CellKind::kChar) == 0 && static_cast<uint8_t>(CellKind::kSpace) == 1);

class TextLine {
 public:
  // Never without storage, so that no copy is ever made from or to a null pointer.
  explicit TextLine(size_t capacity = kMinCapacity) { Reserve(std::max(capacity, kMinCapacity)); }
  TextLine(const TextLine&) = delete;
  TextLine& operator=(const TextLine&) = delete;

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char* bytes() { return bytes_; }
  const char* bytes() const { return bytes_; }
  CellKind* kinds() { return kinds_; }
  const CellKind* kinds() const { return kinds_; }
  sprintlayout::AttributeSet* attributes() { return attributes_; }
  const sprintlayout::AttributeSet* attributes() const { return attributes_; }
  // True only when every byte is in 0x20..0x7E (false: some byte may not be): such a line is
  // its own UTF-8 where ASCII is itself and nothing is raised or lowered.
  bool AllPrintableAscii() const { return allPrintableAscii_; }
  bool* softHyphens() { return softHyphens_; }  // the line may break after the cell, with a hyphen shown
  const bool* softHyphens() const { return softHyphens_; }

  void Append(uint8_t byte, sprintlayout::AttributeSet attributes, CellKind kind) {
    const size_t at = Extend(1);
    bytes_[at] = static_cast<char>(byte), kinds_[at] = kind, attributes_[at] = attributes, softHyphens_[at] = false;
    allPrintableAscii_ = allPrintableAscii_ && OutsidePrintableAscii(byte) == 0;
  }
  // Blanks without attributes up to column (none if the line reaches it): an indent or a tab.
  void FillTo(std::ptrdiff_t column) {
    if (column <= static_cast<std::ptrdiff_t>(size_)) return;
    const size_t count = static_cast<size_t>(column) - size_, at = Extend(count);
    FillBlocks(bytes_ + at, ' ', count);
    FillBlocks(kinds_ + at, static_cast<uint8_t>(CellKind::kFill), count);
    FillBlocks(attributes_ + at, 0, count);
    FillBlocks(softHyphens_ + at, 0, count);
  }
  // Document bytes as characters and spaces, all with the same attributes. Always inline: a run
  // is often a word or two, and a call's saved registers would cost more than the run.
  [[gnu::always_inline]] void AppendText(const char* text, size_t count, sprintlayout::AttributeSet attributes) {
    const size_t at = Extend(count);
    char* const bytes = bytes_ + at;
    CellKind* const kinds = kinds_ + at;
    if (count >= kBlock) {
      // A block at a time, each block's kinds made from the block as read; the last block
      // overlaps the one before it rather than reading past the text, which is not ours.
      size_t k = 0;
      for (; k + kBlock <= count; k += kBlock) PutCells<kBlock>(text + k, bytes + k, kinds + k);
      if (k < count) PutCells<kBlock>(text + count - kBlock, bytes + count - kBlock, kinds + count - kBlock);
    } else if (count >= kWord) {
      // A short run (a word with its own attributes, the spaces between) as two machine words,
      // overlapping likewise.
      PutCells<kWord>(text, bytes, kinds);
      PutCells<kWord>(text + count - kWord, bytes + count - kWord, kinds + count - kWord);
    } else if (count >= kHalfWord) {
      PutCells<kHalfWord>(text, bytes, kinds);
      PutCells<kHalfWord>(text + count - kHalfWord, bytes + count - kHalfWord, kinds + count - kHalfWord);
    } else {
      for (size_t k = 0; k < count; ++k) bytes[k] = text[k], kinds[k] = static_cast<CellKind>(text[k] == ' ');
    }
    allPrintableAscii_ = allPrintableAscii_ && AllIn(kPrintableAscii, text, text + count);
    // The attributes and the marks in one pass: a run is most often a block or two. Through
    // locals, as a byte store could be to this object's own members.
    sprintlayout::AttributeSet* const runAttributes = attributes_ + at;
    bool* const runSoftHyphens = softHyphens_ + at;
    for (size_t k = 0; k < count; k += kBlock) {
      std::memset(runAttributes + k, attributes, kBlock);
      std::memset(runSoftHyphens + k, 0, kBlock);
    }
  }
  // The cells [from, to) of another line, at the end of this one.
  void AppendCells(const TextLine& other, size_t from, size_t to) {
    const size_t count = to - from, at = Extend(count);
    CopyBlocks(bytes_ + at, other.bytes_ + from, count);
    CopyBlocks(kinds_ + at, other.kinds_ + from, count);
    CopyBlocks(attributes_ + at, other.attributes_ + from, count);
    CopyBlocks(softHyphens_ + at, other.softHyphens_ + from, count);
    allPrintableAscii_ = allPrintableAscii_ && other.allPrintableAscii_;
  }
  // count copies of another line's cell at index, at the end.
  void AppendCopies(const TextLine& other, size_t index, size_t count) {
    const size_t at = Extend(count);
    FillBlocks(bytes_ + at, static_cast<uint8_t>(other.bytes_[index]), count);
    FillBlocks(kinds_ + at, static_cast<uint8_t>(other.kinds_[index]), count);
    FillBlocks(attributes_ + at, other.attributes_[index], count);
    FillBlocks(softHyphens_ + at, other.softHyphens_[index] ? 1 : 0, count);
    allPrintableAscii_ = allPrintableAscii_ && OutsidePrintableAscii(static_cast<uint8_t>(other.bytes_[index])) == 0;
  }
  void Truncate(size_t size) { size_ = std::min(size_, size); }
  void Clear() { size_ = 0, allPrintableAscii_ = true; }
  void Swap(TextLine& other) {
    std::swap(store_, other.store_);
    std::swap(capacity_, other.capacity_);
    std::swap(size_, other.size_);
    std::swap(allPrintableAscii_, other.allPrintableAscii_);
    std::swap(bytes_, other.bytes_), std::swap(kinds_, other.kinds_);
    std::swap(attributes_, other.attributes_), std::swap(softHyphens_, other.softHyphens_);
  }

 private:
  static constexpr size_t kMinCapacity = 64;
  // Each array has a block of slack past its capacity, so that runs are copied and filled in
  // whole blocks, a short run in one (the bytes past a run's end are past the line's end too).
  static constexpr size_t kBlock = 16;

  static constexpr size_t kWord = 8, kHalfWord = 4;

  static uint8_t OutsidePrintableAscii(uint8_t byte) { return IsPrintableAscii(byte) ? 0 : 1; }
  // kWidth text bytes to cells: the bytes, and the kinds (kSpace, 1, for each ' '; else kChar,
  // 0). Written lane by lane on local arrays so that the compiler makes it a few vector
  // instructions.
  template <size_t kWidth>
  static void PutCells(const char* text, char* bytes, CellKind* kinds) {
    uint8_t block[kWidth], spaces[kWidth];
    std::memcpy(block, text, kWidth);
    std::memcpy(bytes, block, kWidth);
    for (size_t j = 0; j < kWidth; ++j) spaces[j] = block[j] == ' ' ? 1 : 0;
    std::memcpy(kinds, spaces, kWidth);
  }
  static void CopyBlocks(void* to, const void* from, size_t count) {
    for (size_t k = 0; k < count; k += kBlock)
      std::memcpy(static_cast<uint8_t*>(to) + k, static_cast<const uint8_t*>(from) + k, kBlock);
  }
  static void FillBlocks(void* to, uint8_t value, size_t count) {
    for (size_t k = 0; k < count; k += kBlock) std::memset(static_cast<uint8_t*>(to) + k, value, kBlock);
  }

  // Room for count more cells at the end, left unset; the index of the first.
  size_t Extend(size_t count) {
    const size_t at = size_;
    if (count > capacity_ - size_) Reserve(std::max(2 * capacity_, size_ + count));
    size_ += count;
    return at;
  }
  void Reserve(size_t capacity) {
    if (capacity <= capacity_) return;
    // One block for the four arrays: a line grows by one allocation, not four. Zeroed, so that
    // the slack a block reads past a line's end is never unset.
    const size_t stride = capacity + kBlock;
    auto store = std::make_unique<uint8_t[]>(4 * stride);
    uint8_t* const next = store.get();
    if (size_ != 0) {
      std::memcpy(next, bytes_, size_);
      std::memcpy(next + stride, kinds_, size_);
      std::memcpy(next + 2 * stride, attributes_, size_);
      std::memcpy(next + 3 * stride, softHyphens_, size_);
    }
    store_ = std::move(store);
    capacity_ = capacity;
    bytes_ = reinterpret_cast<char*>(next);
    kinds_ = reinterpret_cast<CellKind*>(next + stride);
    attributes_ = next + 2 * stride;
    softHyphens_ = reinterpret_cast<bool*>(next + 3 * stride);
  }

  std::unique_ptr<uint8_t[]> store_;
  size_t capacity_ = 0;
  size_t size_ = 0;
  char* bytes_ = nullptr;
  CellKind* kinds_ = nullptr;
  sprintlayout::AttributeSet* attributes_ = nullptr;
  bool* softHyphens_ = nullptr;
  bool allPrintableAscii_ = true;
};

}  // namespace sprintrender

#endif
