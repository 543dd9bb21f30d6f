// rendered_reading_test.cpp -- every rendered form (all but the trace) renders what a viewer reading
// paragraph by paragraph hears: the default, --stop-at-breaks, --resume and the chunk stepper behind
// Python's paragraphs() give the same bytes, on the documents whose straight reading tells less
// and on random documents.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "hosting/chunk_stepper.h"
#include "hosting/convert.h"
#include "hosting/memory_stream.h"
#include "layout/failure.h"
#include "layout/paragraph_builder.h"
#include "linked_entries.h"
#include "render/shared/code_page.h"
#include "test_document.h"

namespace {

using namespace sprintlayout;
using namespace sprintrender;
using namespace sprinthosting;
using sprinttest::Bytes;

// The output, or the refusal of a document that shows nothing, which every reading gives alike.
std::string Converted(const std::vector<uint8_t>& document, Form form, ReadSettings read = {}) {
  MemoryStream stream(document);
  StringOutput out;
  ConvertOptions options;
  options.form = form;
  options.read = read;
  options.title = "t.spr";
  try {
    Convert(sprinttest::kLinkedEntries, &stream.ops, options, out, "the test document");
  } catch (const Failure& e) {
    return std::string("refused: ") + e.what();
  }
  return out.Take();
}

// The form rendered from the chunk stepper, one chunk per Step, as paragraphs() pulls them, and
// refused as paragraphs() refuses it.
std::string Stepped(const std::vector<uint8_t>& document, Form form) {
  static const CodePage codePage(kDefaultEncoding);
  StringOutput out;
  std::unique_ptr<Renderer> renderer = MakeRenderer(form, out, codePage, {"t.spr", false, {}});
  MemoryStream stream(document);
  ParagraphBuilder builder(*renderer, false);
  ChunkStepper stepper(sprinttest::kLinkedEntries, &stream.ops, builder, "the test document");
  while (stepper.Step()) {
  }
  try {
    RefuseNothingShown(builder.counts(), ConvertOptions{}, "the test document");
  } catch (const Failure& e) {
    return std::string("refused: ") + e.what();
  }
  return out.Take();
}

void ExpectEveryReadingAlike(const std::vector<uint8_t>& document, const std::string& what) {
  for (const FormInfo& info : Forms()) {
    if (info.form == Form::kTrace) continue;  // it shows the reading asked for
    Form form = info.form;
    const std::string straight = Converted(document, form);
    EXPECT_EQ(Converted(document, form, {true, false}), straight)
        << what << ", stopping at breaks, " << FormExtension(form);
    EXPECT_EQ(Converted(document, form, {true, true}), straight) << what << ", resumed, " << FormExtension(form);
    EXPECT_EQ(Stepped(document, form), straight) << what << ", stepped, " << FormExtension(form);
  }
}

// The documents whose straight reading hears less of the layout than a chunk start tells.
struct Case {
  const char* name;
  std::vector<uint8_t> document;
  std::string text;
};

const Case kCases[] = {
    // An R after the I: the line's own I announced the margin before R set it.
    {"R after I", Bytes({11, "L5,I0,R15", 13, 10, "aaaa bbbb cccc dddd", 13, 10}), "     aaaa bbbb\n     cccc dddd\n"},
    // A line with an I and no L or R: its I announced the previous line's margins.
    {"I without L or R", Bytes({11, "L10,R55", 13, 10, "Aaa", 13, 10, 11, "I5", 13, 10, "Bbb", 13, 10, "Ccc", 13, 10}),
     "Aaa\n     Bbb\n     Ccc\n"},
    // A later mark on a stop whose character changed.
    {"mark re-aligning a stop",
     Bytes({11, "T20 30", 13, 10, "A", 6, "1", 9, ".5", 13, 10, "B", 6, "2", 9, ",5", 13, 10}),
     "A" + std::string(18, ' ') + "1.5\nB" + std::string(18, ' ') + "2,5\n"},
};

TEST(RenderedReading, HearsTheWholeLayoutInEveryReading) {
  for (const Case& c : kCases) {
    EXPECT_EQ(Converted(c.document, Form::kText), c.text) << c.name;
    ExpectEveryReadingAlike(c.document, c.name);
  }
}

TEST(RenderedReading, TheTraceKeepsItsStraightReading) {
  // One VwStreamRead: no chunk marks in the trace unless asked for.
  const std::string trace = Converted(kCases[0].document, Form::kTrace);
  EXPECT_EQ(trace.find("# chunk"), std::string::npos);
  EXPECT_NE(Converted(kCases[0].document, Form::kTrace, {true, false}).find("# chunk 2"), std::string::npos);
}

// A random document of what the format has: words, paragraph ends, format lines with every key,
// aligned-tab marks and tabs, attributes on and off, page breaks, hard spaces and soft hyphens.
std::vector<uint8_t> RandomDocument(std::mt19937& random) {
  static const char* const kFormatLines[] = {
      "L5,R60,I3", "I5", "L10,R55",     "R40,I0,J",        "J C", "J R",      "T20 30",        "T8",
      "I2,L4,R50", "",   "Spacing 2li", "L3,I1,T12 24 36", "R30", "I0,R20,J", "L8,J C,T10 20", "I-5,L6",
  };
  static const char* const kWords[] = {
      "a", "word", "the", "library", "12", "3,412", ".50", "kg", "x", "supercalifragilistic", "E=mc", "2", "H", "O"};
  static const uint8_t kControls[] = {2, 5, 21, 17, 19, 24, 23, 14, 14, 14, 28, 30, 12, 31};
  std::vector<uint8_t> doc;
  auto put = [&](const char* text) { doc.insert(doc.end(), text, text + std::char_traits<char>::length(text)); };
  const int length = std::uniform_int_distribution<>(1, 120)(random);
  for (int i = 0; i < length; ++i) {
    switch (std::uniform_int_distribution<>(0, 15)(random)) {
      case 0:
        doc.push_back(11);
        put(kFormatLines[std::uniform_int_distribution<size_t>(0, std::size(kFormatLines) - 1)(random)]);
        put("\r\n");
        break;
      case 1:
      case 2: put("\r\n"); break;
      case 3: doc.push_back(6); break;
      case 4: doc.push_back(9); break;
      case 5:
        doc.push_back(kControls[std::uniform_int_distribution<size_t>(0, std::size(kControls) - 1)(random)]);
        break;
      default:
        put(kWords[std::uniform_int_distribution<size_t>(0, std::size(kWords) - 1)(random)]);
        if (random() % 3 != 0) doc.push_back(' ');
        break;
    }
  }
  return doc;
}

TEST(RenderedReading, RandomDocumentsRenderAlikeInEveryReading) {
  std::mt19937 random(19);
  for (int i = 0; i < 300; ++i) {
    std::vector<uint8_t> document = RandomDocument(random);
    ExpectEveryReadingAlike(document, "random document " + std::to_string(i));
    if (HasFailure()) break;
  }
}

}  // namespace
