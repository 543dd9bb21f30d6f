// paragraph_builder_test.cpp -- a renderer that reads only some attributes gets text joined across the
// switches of the others, handed on in the same stretches as a renderer that reads them all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/paragraph_builder.h"

namespace {

using namespace sprintlayout;

constexpr AttributeSet kRaised = Bit(Attribute::kSuperscript);

// Keeps each delivery: its pieces (kind, attributes, text) and whether it goes on.
class Recorder final : public Renderer {
 public:
  struct Delivered {
    std::vector<Piece> pieces;
    std::string text;  // of every text piece, in order
    bool continuesNext;
  };

  explicit Recorder(AttributeSet read) : read_(read) {}
  AttributeSet AttributesRead() const override { return read_; }
  void Render(const Paragraph& paragraph) override {
    Delivered d{{}, {}, paragraph.continuesNext};
    for (const Piece& p : paragraph.pieces) {
      d.pieces.push_back({p.kind, p.attributes, {}, nullptr});
      if (p.kind == PieceKind::kText) d.text += p.text;
    }
    deliveries.push_back(std::move(d));
  }

  std::vector<Delivered> deliveries;

 private:
  AttributeSet read_;
};

void Chars(CallSink& sink, const std::string& s) {
  sink.EmitChars(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}
void Switch(CallSink& sink, int id, bool on) { sink.SetFormat(SF_FORMAT_ATTRIBUTE, id, on ? 1 : 0, 0); }

TEST(JoinedPieces, OnlyTheAttributesReadDivideTheText) {
  Recorder recorder(kRaised);
  ParagraphBuilder builder(recorder, false);
  builder.ChunkStart(1, 0, nullptr);
  builder.SetSpacing(SF_SPACING_TWIPS, 240, 0, 0);
  Chars(builder, "a ");
  Switch(builder, SF_ATTR_BOLD, true);
  Chars(builder, "bold");
  Switch(builder, SF_ATTR_ITALIC, true);
  builder.EmitChar('!');
  Switch(builder, SF_ATTR_SUPERSCRIPT, true);
  Chars(builder, "2");
  Switch(builder, SF_ATTR_SUPERSCRIPT, false);
  Switch(builder, SF_ATTR_BOLD, false);
  Chars(builder, " x");
  builder.EmitSpecial(SF_SPECIAL_TAB);
  Chars(builder, "y");
  builder.EmitBreak(SF_BREAK_PARAGRAPH, 0, 0);
  builder.DocumentEnd();

  ASSERT_EQ(recorder.deliveries.size(), 1u);
  const auto& pieces = recorder.deliveries[0].pieces;
  const std::vector<std::pair<PieceKind, AttributeSet>> want = {
      {PieceKind::kText, 0}, {PieceKind::kText, kRaised}, {PieceKind::kText, 0}, {PieceKind::kTab, 0}, {PieceKind::kText, 0}};
  ASSERT_EQ(pieces.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(pieces[i].kind, want[i].first) << i;
    EXPECT_EQ(pieces[i].attributes, want[i].second) << i;
  }
  EXPECT_EQ(recorder.deliveries[0].text, "a bold!2 xy");
}

// A paragraph of more pieces than the builder holds at once (bold switched on and off between
// characters, a hard space after each pair): joined or not, it is handed on in the same stretches.
TEST(JoinedPieces, AStretchEndsWhereItWouldUnjoined) {
  auto deliver = [](AttributeSet read) {
    Recorder recorder(read);
    ParagraphBuilder builder(recorder, false);
    builder.ChunkStart(1, 0, nullptr);
    builder.SetSpacing(SF_SPACING_TWIPS, 240, 0, 0);
    for (size_t pair = 0; pair < ParagraphBuilder::kMaxHeldBytes / 2; ++pair) {
      builder.EmitChar('x');
      Switch(builder, SF_ATTR_BOLD, true);
      builder.EmitChar('y');
      Switch(builder, SF_ATTR_BOLD, false);
      builder.EmitSpecial(SF_SPECIAL_HARD_SPACE);
    }
    builder.EmitBreak(SF_BREAK_PARAGRAPH, 0, 0);
    builder.DocumentEnd();
    return recorder.deliveries;
  };
  const auto all = deliver(kAllAttributes), joined = deliver(kRaised);
  ASSERT_GT(all.size(), 1u);
  ASSERT_EQ(joined.size(), all.size());
  for (size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(joined[i].text, all[i].text);
    EXPECT_EQ(joined[i].continuesNext, all[i].continuesNext);
    EXPECT_LT(joined[i].pieces.size(), all[i].pieces.size());
  }
}

}  // namespace
