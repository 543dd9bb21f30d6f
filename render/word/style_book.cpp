// style_book.cpp -- the style book's memory budget, and the styles past it in an unnamed temporary file.
#include "render/word/style_book.h"

#include <cstdint>
#include <cstdlib>

namespace sprintrender {

namespace {

constexpr size_t kLengthBytes = 4;  // each spilled style's length, little-endian, before it

}  // namespace

size_t StyleMemoryBudget() {
  const char* setting = std::getenv("SPRINTFILTER_STYLE_MEMORY");
  if (setting == nullptr || *setting == '\0') return StyleBook::kMemoryBudget;
  char* end = nullptr;
  const unsigned long long budget = std::strtoull(setting, &end, 10);
  // Only lower: the budget is what keeps a document's memory bounded.
  return *end == '\0' && budget < StyleBook::kMemoryBudget ? static_cast<size_t>(budget) : StyleBook::kMemoryBudget;
}

StyleBook::~StyleBook() {
  if (spill_ != nullptr) std::fclose(spill_);
}

size_t StyleBook::Spilled(const std::string& properties) {
  if (auto found = recent_.find(properties); found != recent_.end()) return found->second;
  const size_t number = size() + 1;
  ++spilled_;
  // tmpfile: a file of no name in the system's temporary directory, gone when it is closed or
  // the process ends however it ends.
  if (spill_ == nullptr && !failed() && (spill_ = std::tmpfile()) == nullptr) error_ = errno != 0 ? errno : EIO;
  if (!failed()) {
    const auto length = static_cast<uint32_t>(properties.size());
    unsigned char prefix[kLengthBytes];
    for (size_t i = 0; i < kLengthBytes; ++i) prefix[i] = static_cast<unsigned char>(length >> (8 * i));
    if (std::fwrite(prefix, 1, kLengthBytes, spill_) != kLengthBytes ||
        std::fwrite(properties.data(), 1, properties.size(), spill_) != properties.size())
      error_ = errno != 0 ? errno : EIO;
  }
  // The latest spilled, to share with the paragraphs close after them; begun again when full.
  if (recentBytes_ + Cost(properties) > budget_ / 2) {
    recent_.clear();
    recentBytes_ = 0;
  }
  recentBytes_ += Cost(properties);
  recent_.emplace(properties, number);
  return number;
}

bool StyleBook::ReadSpilled(std::string& to) {
  unsigned char prefix[kLengthBytes];
  if (std::fread(prefix, 1, kLengthBytes, spill_) != kLengthBytes) {
    error_ = std::ferror(spill_) != 0 && errno != 0 ? errno : EIO;
    return false;
  }
  uint32_t length = 0;
  for (size_t i = 0; i < kLengthBytes; ++i) length |= uint32_t{prefix[i]} << (8 * i);
  to.resize(length);
  if (std::fread(to.data(), 1, length, spill_) != length) {
    error_ = std::ferror(spill_) != 0 && errno != 0 ? errno : EIO;
    return false;
  }
  return true;
}

}  // namespace sprintrender
