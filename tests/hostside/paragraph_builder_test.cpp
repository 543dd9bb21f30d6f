// paragraph_builder_test.cpp -- a renderer that reads only some attributes gets text joined across
// the switches of the others, handed on in the same stretches as a renderer that reads them all;
// and each delivery's layout number says whether its layout is the one delivered before.
#include <gtest/gtest.h>

#include <functional>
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
  const std::vector<std::pair<PieceKind, AttributeSet>> want = {{PieceKind::kText, 0},
                                                                {PieceKind::kText, kRaised},
                                                                {PieceKind::kText, 0},
                                                                {PieceKind::kTab, 0},
                                                                {PieceKind::kText, 0}};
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

// Keeps each delivery's layout and its number.
class LayoutRecorder final : public Renderer {
 public:
  void Render(const Paragraph& paragraph) override {
    layouts.push_back(paragraph.layout);
    numbers.push_back(paragraph.layoutNumber);
  }

  std::vector<ParagraphLayout> layouts;
  std::vector<uint32_t> numbers;
};

// A tab list of count stops, the first at column first, a stop every 5 columns after it.
void SendList(CallSink& sink, int32_t first, size_t count = kTabStopCount) {
  std::vector<TabStopRecord> records;
  for (size_t i = 0; i < count; ++i)
    records.push_back({SF_TAB_PLAIN, 0, 0, (first + 5 * static_cast<int32_t>(i)) * kTwipsPerColumn});
  sink.SetFormat(SF_FORMAT_TABS_BEGIN, 0, 0, 0);
  sink.EmitTabStops(records.data(), records.size());
  sink.SetFormat(SF_FORMAT_TABS_END, 0, 0, 0);
}

// Paragraphs one after another, each after a change of the calls' state or none: a layout that
// differs from the one delivered before has a new number, and one that does not keeps its number
// (a chunk start announces the layout again, and a table's rows send their lists again).
TEST(LayoutNumbers, ANewNumberExactlyWhereTheLayoutChanges) {
  struct Step {
    const char* what;
    std::function<void(ParagraphBuilder&)> change;
    bool newNumber;
  };
  const std::vector<Step> steps = {
      {"the first", [](ParagraphBuilder&) {}, true},
      {"nothing", [](ParagraphBuilder&) {}, false},
      {"a chunk start announcing it again",
       [](ParagraphBuilder& b) {
         b.ChunkStart(2, 0, nullptr);
         b.SetFormat(SF_FORMAT_ALIGNMENT, 1, 0, 0);
         b.SetFormat(SF_FORMAT_INDENTS, 0, 0, 0);
         SendList(b, 5);  // the stops before any format line's
         b.SetSpacing(SF_SPACING_TWIPS, 240, 0, 0);
       },
       false},
      {"indents", [](ParagraphBuilder& b) { b.SetFormat(SF_FORMAT_INDENTS, 720, 0, 144); }, true},
      {"the same indents", [](ParagraphBuilder& b) { b.SetFormat(SF_FORMAT_INDENTS, 720, 0, 144); }, false},
      {"a row's list", [](ParagraphBuilder& b) { SendList(b, 12); }, true},
      {"that list again", [](ParagraphBuilder& b) { SendList(b, 12); }, false},
      {"another row's list", [](ParagraphBuilder& b) { SendList(b, 20); }, true},
      {"the first row's list", [](ParagraphBuilder& b) { SendList(b, 12); }, true},
      {"a list cut short", [](ParagraphBuilder& b) { SendList(b, 8, 3); }, true},
      {"it again", [](ParagraphBuilder& b) { SendList(b, 8, 3); }, false},
      {"another cut short", [](ParagraphBuilder& b) { SendList(b, 9, 3); }, true},
      {"alignment", [](ParagraphBuilder& b) { b.SetFormat(SF_FORMAT_ALIGNMENT, 3, 0, 0); }, true},
      {"line height", [](ParagraphBuilder& b) { b.SetSpacing(SF_SPACING_TWIPS, 360, 0, 0); }, true},
      {"the same line height", [](ParagraphBuilder& b) { b.SetSpacing(SF_SPACING_TWIPS, 360, 0, 0); }, false},
  };
  LayoutRecorder recorder;
  ParagraphBuilder builder(recorder, true);  // format lines kept: a SetSpacing drops nothing
  builder.ChunkStart(1, 0, nullptr);
  builder.SetSpacing(SF_SPACING_TWIPS, 240, 0, 0);
  for (const Step& step : steps) {
    const size_t before = recorder.numbers.size();
    step.change(builder);
    Chars(builder, std::string("row ") + step.what);
    builder.EmitBreak(SF_BREAK_PARAGRAPH, 0, 0);
    ASSERT_EQ(recorder.numbers.size(), before + 1) << step.what;
    EXPECT_NE(recorder.numbers.back(), 0u) << step.what;
    const uint32_t previous = before > 0 ? recorder.numbers[before - 1] : 0;
    EXPECT_EQ(recorder.numbers.back() != previous, step.newNumber) << step.what;
  }
  builder.DocumentEnd();
  // A number met again is the same layout; a layout that differs from the one before is not.
  for (size_t i = 0; i < recorder.numbers.size(); ++i)
    for (size_t j = i + 1; j < recorder.numbers.size(); ++j)
      EXPECT_TRUE(recorder.numbers[i] != recorder.numbers[j] || recorder.layouts[i] == recorder.layouts[j])
          << i << " " << j;
}

// A paragraph handed on in stretches has its layout's one number in each.
TEST(LayoutNumbers, EveryStretchOfAParagraphHasItsNumber) {
  LayoutRecorder recorder;
  ParagraphBuilder builder(recorder, false);
  builder.ChunkStart(1, 0, nullptr);
  builder.SetSpacing(SF_SPACING_TWIPS, 240, 0, 0);
  Chars(builder, "before");
  builder.EmitBreak(SF_BREAK_PARAGRAPH, 0, 0);
  SendList(builder, 12);
  Chars(builder, std::string(3 * ParagraphBuilder::kMaxHeldBytes, 'x'));
  builder.EmitBreak(SF_BREAK_PARAGRAPH, 0, 0);
  builder.DocumentEnd();
  ASSERT_GT(recorder.numbers.size(), 3u);
  EXPECT_NE(recorder.numbers[1], recorder.numbers[0]);
  for (size_t i = 2; i < recorder.numbers.size(); ++i) EXPECT_EQ(recorder.numbers[i], recorder.numbers[1]) << i;
}

}  // namespace
