// paragraph_builder.h -- the host layer: the filter's calls in, paragraphs with their layout out.
//
// Internal to the host side. It keeps the state the calls set (attributes, alignment, indents,
// line height, the 30 tab stops) and hands its renderer each paragraph when its break comes.
//
// Format lines are layout, not text. The filter shows a format line's text as characters, and
// re-reads the latest one at every chunk start; from the calls alone, that echo is what arrives
// between a break (or a chunk start) and the SetSpacing of the line's end step, so those
// characters are dropped when the SetSpacing comes, and the paragraph the line's own break ends
// is not rendered. Limits: text before a byte 11 in the same paragraph is dropped with the echo;
// characters held longer than kMaxHeldBytes are released as text, so a format line longer than
// that shows; a format line cut by the end of the data is still recognised, because the
// paragraph at the end of the document is rendered only when the driver says it has ended.
#ifndef SPRINTFILTER_LAYOUT_PARAGRAPH_BUILDER_H
#define SPRINTFILTER_LAYOUT_PARAGRAPH_BUILDER_H

#include <memory>
#include <string>
#include <vector>

#include "layout/call_sink.h"
#include "layout/renderer.h"
#include "layout/tab_lists.h"

namespace sprintlayout {

class ParagraphBuilder final : public CallSink {
 public:
  // A paragraph holding more text than this is handed on in stretches.
  static constexpr size_t kMaxHeldBytes = 64 * 1024;
  // Nor does a stretch hold more tab lists than this for its tabs (a paragraph's marks send at
  // most one list each for 30 stops, so only a paragraph read straight on meets it).
  static constexpr size_t kMaxHeldTabLists = 64;

  // showFormatLines: keep the echo of format lines as text (each line its own paragraph).
  ParagraphBuilder(Renderer& renderer, bool showFormatLines);

  void EmitChar(uint32_t ch) override;
  void EmitChars(const uint8_t* chars, size_t count) override;
  void EmitSpecial(uint32_t code) override;
  void EmitTabStop(const TabStopRecord& stop) override;
  void EmitTabStops(const TabStopRecord* stops, size_t count) override;
  void EmitBreak(uint32_t kind, uint32_t zero, int16_t answer) override;
  void BeginSection(uint32_t, uint32_t, uint32_t) override {}
  void SetSpacing(uint32_t mode, uint32_t height, uint32_t a, uint32_t b) override;
  void SetFormat(uint32_t sub, int32_t a, int32_t b, int32_t c) override;
  void ChunkStart(uint64_t chunk, uint32_t offset, const uint8_t* resumedWith) override;
  void DocumentEnd() override;

  // What the reading so far has shown and dropped (complete once DocumentEnd has come).
  const ReadingCounts& counts() const { return counts_; }

 private:
  void Hold(PieceKind kind);
  // The characters to come go on the latest held text if it has the attributes the renderer reads.
  void HoldText() {
    if (held_.empty() || held_.back().kind != PieceKind::kText || held_.back().attributes != pieceAttributes_) {
      Hold(PieceKind::kText);
    } else if (textAttributes_ != attributes_) {
      ++joinedPieces_;
      textAttributes_ = attributes_;
    }
  }
  void AppendHeld(const uint8_t* chars, size_t count);
  void EmitCharsToLimit(const uint8_t* chars, size_t count);
  void SetAttributes(AttributeSet attributes) {
    attributes_ = attributes;
    pieceAttributes_ = static_cast<AttributeSet>(attributes & attributesRead_);
  }
  void HoldLayoutStops();
  void TakeWholeList(const TabStopRecord* stops);
  void EndTabList();
  void CatchUpLayoutTabs();
  void Deliver(bool continuesNext);
  void DropHeld();

  Renderer& renderer_;
  bool showFormatLines_;
  bool begun_ = false;

  ParagraphLayout layout_;
  AttributeSet attributes_ = 0;
  // What of them the renderer reads, and so what of them a piece holds.
  const AttributeSet attributesRead_;
  AttributeSet pieceAttributes_ = 0;  // attributes_ & attributesRead_
  // The attributes the latest held text had when it last grew; a change of them that the renderer
  // does not read joins the text on, and is counted in joinedPieces_, so that a stretch is handed
  // on where it would be had each change begun a piece.
  AttributeSet textAttributes_ = 0;
  size_t joinedPieces_ = 0;
  // A list's stops, kept until its end makes them the layout's.
  TabStops incomingTabs_{};
  int incomingTabCount_ = -1;  // -1: no tab list is being received
  // Whole lists lately received: a table's marks send a few lists over and over, and every chunk
  // start the layout's. Held tabs pin the lists they go by until the delivery.
  TabListCache knownLists_;
  const TabStops* incomingKnown_ = nullptr;  // the list being received, if kept (else in incomingTabs_)
  bool layoutTabsBehind_ = false;            // the layout's stops are a kept list's, and layout_.tabs is not yet a copy
  // The layout delivered last and its number (0: none yet), and whether the layout has changed
  // since: a table's row sends its lists again, which most often ends in the layout delivered last.
  ParagraphLayout deliveredLayout_;
  uint32_t layoutNumber_ = 0;
  uint64_t deliveredList_ = 0;  // its stops are this kept list's (TabListCache::LayoutListNumber; 0: none)
  bool layoutChanged_ = true;

  // The text held, never more than kMaxHeldBytes: a plain buffer, as appending a run is per piece.
  std::unique_ptr<char[]> text_;
  size_t textSize_ = 0;
  std::vector<Piece> held_;                    // as delivered: text_ stays where it is, so their views stay valid
  std::vector<TabStops> tabLists_;             // copies of the stops held tabs came under
  const TabStops* latestHeldStops_ = nullptr;  // the stops the latest held tab came under
  bool tabsChanged_ = true;                    // the layout's stops are not latestHeldStops_ (or no tab is held)
  bool continuing_ = false;                    // the current paragraph has had a stretch delivered
  bool formatLineOnly_ = false;                // the current paragraph so far is a format line's echo
  bool inChunkStartLayout_ = false;            // between a chunk start and its layout's SetSpacing
  AttributeSet reissue_ = 0;                   // the attributes a chunk start has yet to announce on again
  ReadingCounts counts_;
};

}  // namespace sprintlayout

#endif
