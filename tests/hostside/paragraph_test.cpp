// paragraph_test.cpp -- what the forms read off a paragraph's pieces alike: whether it holds a
// tab, which pieces are blank, and which blanks make no line before a page break.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "layout/paragraph.h"

namespace {

using namespace sprintlayout;

// Pieces written one letter each: s spaces, e empty text, w a word, x a word after spaces, t a
// tab, p a page break, h a hard space, y a soft hyphen.
std::vector<Piece> PiecesOf(const std::string& letters) {
  std::vector<Piece> pieces;
  for (char c : letters) {
    switch (c) {
      case 's': pieces.push_back({PieceKind::kText, 0, "   "}); break;
      case 'e': pieces.push_back({PieceKind::kText, 0, ""}); break;
      case 'w': pieces.push_back({PieceKind::kText, 0, "word"}); break;
      case 'x': pieces.push_back({PieceKind::kText, 0, "  word"}); break;
      case 't': pieces.push_back({PieceKind::kTab, 0, {}}); break;
      case 'p': pieces.push_back({PieceKind::kPageBreak, 0, {}}); break;
      case 'h': pieces.push_back({PieceKind::kHardSpace, 0, {}}); break;
      case 'y': pieces.push_back({PieceKind::kSoftHyphen, 0, {}}); break;
      default: ADD_FAILURE() << "no piece is written " << c;
    }
  }
  return pieces;
}

TEST(Paragraph, BlanksBeforeAPageBreakAreDropped) {
  struct Case {
    const char* pieces;
    size_t from;     // where the part begins
    size_t dropped;  // BlanksBeforePageBreak
  };
  const Case cases[] = {
      {"stp", 0, 2},                   // spaces and a tab, then the break
      {"esp", 0, 2},                   // empty text is blank
      {"p", 0, 0},                     // a break first: nothing to drop
      {"sptsp", 2, 2},                 // the part after the first break
      {"sptsp", 0, 1}, {"swp", 0, 0},  // a word stands, and the blanks before it with it
      {"xp", 0, 0},                    // text that only begins with spaces is not blank
      {"shp", 0, 0},                   // a hard space shows
      {"syp", 0, 0},                   // nor is a soft hyphen a blank
      {"st", 0, 0},                    // the pieces end before a break comes: nothing known
      {"", 0, 0},      {"wsp", 1, 1},  // counted from where it is asked, whatever stands before
      {"sttsp", 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pieces);
    SCOPED_TRACE(c.from);
    const std::vector<Piece> pieces = PiecesOf(c.pieces);
    EXPECT_EQ(BlanksBeforePageBreak(pieces, c.from), c.dropped);
  }
}

TEST(Paragraph, HoldsTabAndBlankPieces) {
  const ParagraphLayout layout;
  struct Case {
    const char* pieces;
    bool holdsTab;
    bool allBlank;  // every piece IsBlank
  };
  const Case cases[] = {
      {"wtw", true, false},  {"w", false, false}, {"", false, true},   {"set", true, true},
      {"shs", false, false}, {"x", false, false}, {"pt", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pieces);
    const std::vector<Piece> pieces = PiecesOf(c.pieces);
    const Paragraph paragraph{layout, pieces, false, false};
    EXPECT_EQ(HoldsTab(paragraph), c.holdsTab);
    EXPECT_EQ(std::all_of(pieces.begin(), pieces.end(), [](const Piece& p) { return IsBlank(p); }), c.allBlank);
  }
}

}  // namespace
