// paragraph_builder.cpp -- layout state from the calls; text held per paragraph and handed on.
#include "layout/paragraph_builder.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace sprintlayout {

ParagraphBuilder::ParagraphBuilder(Renderer& renderer, bool showFormatLines)
    : renderer_(renderer), showFormatLines_(showFormatLines), attributesRead_(renderer.AttributesRead()) {
  text_.reset(new char[kMaxHeldBytes]);  // left unset: only what is held is read
  tabLists_.reserve(kMaxHeldTabLists);
  // What a chunk start announces before any format line: a stop every 5 columns.
  for (size_t i = 0; i < layout_.tabs.size(); ++i)
    layout_.tabs[i].position = static_cast<int32_t>(i + 1) * 5 * kTwipsPerColumn;
}

void ParagraphBuilder::Hold(PieceKind kind) {
  formatLineOnly_ = false;
  const TabStops* stops = nullptr;
  if (kind == PieceKind::kTab) {
    if (tabsChanged_) HoldLayoutStops();
    stops = latestHeldStops_;
  }
  textAttributes_ = attributes_;
  held_.push_back({kind, pieceAttributes_, std::string_view(text_.get() + textSize_, 0), stops});
}

// The stops a tab comes under, kept for the delivery: a kept list's own, pinned until the delivery,
// or else a copy in tabLists_.
void ParagraphBuilder::HoldLayoutStops() {
  if (const TabStops* known = knownLists_.Layout()) {
    knownLists_.PinLayout();
    latestHeldStops_ = known;
  } else {
    if (tabLists_.size() >= kMaxHeldTabLists) Deliver(true);
    tabLists_.push_back(layout_.tabs);  // within the reserve: the lists held before stay where they are
    latestHeldStops_ = &tabLists_.back();
  }
  tabsChanged_ = false;
}

// Appends characters that fit in the hold to the held text.
inline void ParagraphBuilder::AppendHeld(const uint8_t* chars, size_t count) {
  HoldText();
  std::memcpy(text_.get() + textSize_, chars, count);
  textSize_ += count;
  Piece& piece = held_.back();
  piece.text = std::string_view(piece.text.data(), piece.text.size() + count);
}

void ParagraphBuilder::EmitChar(uint32_t ch) {
  const auto byte = static_cast<uint8_t>(ch & 0xFF);
  AppendHeld(&byte, 1);
  if (textSize_ >= kMaxHeldBytes) Deliver(true);
}

// A run of characters: as EmitChar for each. The usual run fits in the hold with room to spare,
// which is the loop's one turn without the delivery after it.
void ParagraphBuilder::EmitChars(const uint8_t* chars, size_t count) {
  if (count != 0 && count < kMaxHeldBytes - textSize_) return AppendHeld(chars, count);
  EmitCharsToLimit(chars, count);
}

// A run that fills the hold: appended up to the hold at a time, each full hold handed on.
void ParagraphBuilder::EmitCharsToLimit(const uint8_t* chars, size_t count) {
  while (count > 0) {
    if (textSize_ >= kMaxHeldBytes) {
      Deliver(true);
      continue;
    }
    const size_t take = std::min(count, kMaxHeldBytes - textSize_);
    AppendHeld(chars, take);
    chars += take;
    count -= take;
    if (textSize_ >= kMaxHeldBytes) Deliver(true);
  }
}

void ParagraphBuilder::EmitSpecial(uint32_t code) {
  switch (code) {
    case SF_SPECIAL_TAB: Hold(PieceKind::kTab); break;
    case SF_SPECIAL_PAGE: Hold(PieceKind::kPageBreak); break;
    case SF_SPECIAL_SOFT_HYPHEN: Hold(PieceKind::kSoftHyphen); break;
    case SF_SPECIAL_HARD_SPACE: Hold(PieceKind::kHardSpace); break;
    default: break;  // no meaning here
  }
  if (held_.size() + joinedPieces_ >= kMaxHeldBytes) Deliver(true);
}

void ParagraphBuilder::EmitTabStop(const TabStopRecord& stop) { EmitTabStops(&stop, 1); }

namespace {

// A whole list's stops copied 16 bytes at a time, as the same bytes: the compilers make an assignment
// of this size a string move, whose start takes longer than these few moves do.
void CopyStops(const TabStops& from, TabStops& to) {
  constexpr size_t kBytes = sizeof(TabStops), kStep = 16;
  static_assert(std::is_trivially_copyable_v<TabStop> && kBytes >= kStep);
  const auto* source = reinterpret_cast<const unsigned char*>(from.data());
  auto* target = reinterpret_cast<unsigned char*>(to.data());
  unsigned char block[kStep];
#pragma GCC unroll 32
  for (size_t k = 0; k + kStep <= kBytes; k += kStep) {
    std::memcpy(block, source + k, kStep);
    std::memcpy(target + k, block, kStep);
  }
  std::memcpy(block, source + kBytes - kStep, kStep);  // the last bytes, overlapping the block before
  std::memcpy(target + kBytes - kStep, block, kStep);
}

// sameTabs: the stops are known to be the same. Else they are compared byte for byte, in one
// compare: stops the same but for the bytes between their fields are taken as others, which only
// gives the same layout a new number.
bool SameLayout(const ParagraphLayout& a, const ParagraphLayout& b, bool sameTabs) {
  return a.alignment == b.alignment && a.leftIndent == b.leftIndent && a.rightIndent == b.rightIndent &&
         a.firstIndent == b.firstIndent && a.lineHeight == b.lineHeight &&
         (sameTabs || std::memcmp(a.tabs.data(), b.tabs.data(), sizeof(TabStops)) == 0);
}

// A format line's echo is its key letters (upper case), digits, signs, commas and the spaces of a
// tab list; a lower-case letter or a byte above 127 is text that went into the line.
bool HoldsText(const char* chars, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const auto byte = static_cast<unsigned char>(chars[i]);
    if ((byte >= 'a' && byte <= 'z') || byte > 127) return true;
  }
  return false;
}

}  // namespace

// Stops past the thirtieth are not kept.
void ParagraphBuilder::EmitTabStops(const TabStopRecord* stops, size_t count) {
  if (incomingTabCount_ < 0) return;
  const size_t at = static_cast<size_t>(incomingTabCount_);
  const size_t take = std::min(count, incomingTabs_.size() - at);
  if (take == 0) return;
  incomingTabCount_ = static_cast<int>(at + take);
  if (at == 0 && take == kTabStopCount) return TakeWholeList(stops);
  MakeStops(stops, take, incomingTabs_.data() + at);
}

// A list whose thirty stops came at once, as the filter sends them.
void ParagraphBuilder::TakeWholeList(const TabStopRecord* stops) {
  incomingKnown_ = knownLists_.Intern(stops);
  if (incomingKnown_ == nullptr) MakeStops(stops, kTabStopCount, incomingTabs_.data());  // not kept
}

// The stops received become the layout's. Every chunk start sends the layout's list again: a list
// that changes nothing leaves the tabs held so far under the latest held list. A kept list's
// stops become layout_.tabs only when a paragraph is delivered: a table's row sends several.
void ParagraphBuilder::EndTabList() {
  const auto count = static_cast<std::ptrdiff_t>(incomingTabCount_);
  const TabStops* const known = incomingKnown_;
  const TabStops* const layoutKnown = knownLists_.Layout();
  incomingTabCount_ = -1, incomingKnown_ = nullptr;
  if (known != nullptr && known == layoutKnown) return;  // the layout's list again
  const TabStop* const from = known != nullptr ? known->data() : incomingTabs_.data();
  const TabStop* const layoutStops = layoutTabsBehind_ ? layoutKnown->data() : layout_.tabs.data();
  const bool same = std::equal(from, from + count, layoutStops);
  if (known != nullptr) {
    knownLists_.SetLayout(known);  // a kept list is whole: it stands for all of layout_.tabs
    layoutTabsBehind_ = true;
    if (!same) tabsChanged_ = layoutChanged_ = true;
    return;
  }
  if (same) return;
  CatchUpLayoutTabs();  // a list cut short changes only its own stops
  knownLists_.SetLayout(nullptr);
  std::copy(from, from + count, layout_.tabs.begin());
  tabsChanged_ = true;
  layoutChanged_ = true;
}

void ParagraphBuilder::CatchUpLayoutTabs() {
  if (!layoutTabsBehind_) return;
  layoutTabsBehind_ = false;
  CopyStops(*knownLists_.Layout(), layout_.tabs);
}

void ParagraphBuilder::EmitBreak(uint32_t kind, uint32_t, int16_t) {
  // The end of the document is rendered at DocumentEnd: a format line cut by the end of the data
  // still has its end step to come.
  reissue_ = 0;  // a chunk start has announced them all by now
  if (kind != SF_BREAK_PARAGRAPH) return;
  if (held_.empty() && formatLineOnly_ && !continuing_) {
    formatLineOnly_ = false;  // the line's own break: layout only
    return;
  }
  Deliver(false);
}

void ParagraphBuilder::SetSpacing(uint32_t, uint32_t height, uint32_t, uint32_t) {
  if (const auto lineHeight = static_cast<int32_t>(height & 0xFFFF); lineHeight != layout_.lineHeight)
    layout_.lineHeight = lineHeight, layoutChanged_ = true;
  if (inChunkStartLayout_) {
    inChunkStartLayout_ = false;  // what came before was the re-read: a repeat, never shown
    DropHeld();
    return;
  }
  ++counts_.formatLines;
  if (showFormatLines_) return;
  counts_.formatLineBytes += textSize_;
  if (!counts_.formatLinesHeldText) counts_.formatLinesHeldText = HoldsText(text_.get(), textSize_);
  DropHeld();
  formatLineOnly_ = true;
}

void ParagraphBuilder::SetFormat(uint32_t sub, int32_t a, int32_t b, int32_t c) {
  switch (sub) {
    case SF_FORMAT_ATTRIBUTE:
      if (const AttributeSet bit = AttributeBitOfId(static_cast<uint32_t>(a)); bit != 0) {
        if (b != 0 && (reissue_ & bit) != 0)
          reissue_ = static_cast<AttributeSet>(reissue_ & ~bit);  // announced again, not switched
        else
          ++counts_.attributeSwitches;
        SetAttributes(static_cast<AttributeSet>(b != 0 ? attributes_ | bit : attributes_ & ~bit));
      }
      break;
    case SF_FORMAT_ALIGNMENT:
      if (a >= 1 && a <= 4 && static_cast<Alignment>(a) != layout_.alignment)
        layout_.alignment = static_cast<Alignment>(a), layoutChanged_ = true;
      break;
    case SF_FORMAT_INDENTS:
      if (a != layout_.leftIndent || b != layout_.rightIndent || c != layout_.firstIndent)
        layout_.leftIndent = a, layout_.rightIndent = b, layout_.firstIndent = c, layoutChanged_ = true;
      break;
    case SF_FORMAT_TABS_BEGIN: incomingTabCount_ = 0, incomingKnown_ = nullptr; break;
    case SF_FORMAT_TABS_END:
      if (incomingTabCount_ >= 0) EndTabList();
      break;
    default: break;
  }
}

void ParagraphBuilder::ChunkStart(uint64_t, uint32_t, const uint8_t*) {
  if (!begun_) renderer_.Begin(), begun_ = true;
  inChunkStartLayout_ = true;
  // A chunk starts with the attributes in force announced again; they start from none.
  reissue_ = attributes_;
  SetAttributes(0);
}

void ParagraphBuilder::DocumentEnd() {
  if (!begun_) renderer_.Begin(), begun_ = true;
  if (!held_.empty() || continuing_) Deliver(false);
  renderer_.Counted(counts_);
  renderer_.End();
}

void ParagraphBuilder::DropHeld() {
  textSize_ = 0;
  held_.clear();
  joinedPieces_ = 0;
  tabLists_.clear();
  knownLists_.UnpinAll();
  latestHeldStops_ = nullptr;
  tabsChanged_ = true;
}

// A layout that differs from the one delivered last takes the next number. The numbers come round
// to 1 after 2^32 - 1 of them: a renderer that kept a number that long would take the layout met
// again for the one it kept.
void ParagraphBuilder::Deliver(bool continuesNext) {
  CatchUpLayoutTabs();
  if (layoutChanged_) {
    layoutChanged_ = false;
    const uint64_t list = knownLists_.LayoutListNumber();
    if (layoutNumber_ == 0 || !SameLayout(layout_, deliveredLayout_, list != 0 && list == deliveredList_)) {
      deliveredLayout_ = layout_;
      if (++layoutNumber_ == 0) layoutNumber_ = 1;  // 0: not numbered
    }
    deliveredList_ = list;
  }
  counts_.piecesShown += held_.size();
  renderer_.Render(Paragraph{layout_, held_, continuing_, continuesNext, layoutNumber_});
  continuing_ = continuesNext;
  formatLineOnly_ = false;
  DropHeld();
}

}  // namespace sprintlayout
