// markup_run_test.cpp -- the runs the HTML and RTF forms copy whole, against a byte-by-byte count:
// the byte that ends a run at every place of a sixteen-byte block, of the eight-byte words after
// it and of the bytes left.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "render/shared/markup_run.h"

namespace {

// The run as the forms' loops over single bytes find it.
size_t ByteByByte(std::string_view text, std::string_view stops, bool spaceAfterSpaceEnds, bool afterSpace) {
  bool previousSpace = spaceAfterSpaceEnds && afterSpace;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<uint8_t>(text[i]);
    if (byte < 0x20 || byte > 0x7E || stops.find(text[i]) != std::string_view::npos) return i;
    if (byte == ' ' && previousSpace) return i;
    previousSpace = spaceAfterSpaceEnds && byte == ' ';
  }
  return text.size();
}

bool HoldsByteByByte(std::string_view text, bool afterSpace) {
  bool previousSpace = afterSpace;
  for (const char c : text) {
    if (c == ' ' && previousSpace) return true;
    previousSpace = c == ' ';
  }
  return false;
}

// Text of single spaces between words, with "! " and " !" where a borrow between bytes could
// take '!' (0x21) for a space; the place given holds what ends the run.
std::string TextWith(std::string_view end, size_t at, size_t length) {
  constexpr std::string_view kPattern = "a !b! c ~d";
  std::string text;
  for (size_t i = 0; i < length; ++i) text += kPattern[i % kPattern.size()];
  if (at < length) text.replace(at, std::min(end.size(), length - at), end.substr(0, length - at));
  return text;
}

}  // namespace

TEST(MarkupRun, EndsWhereTheByteByByteLoopEnds) {
  // What ends a run: a character a form escapes, a byte outside printable ASCII, two spaces.
  const std::string_view kEnds[] = {"&", "<", ">", "\\", "{", "}", std::string_view("\0", 1), "\x1F", "\x7F", "\x80",
                                    "\xFF", "  ", " \xE9"};
  for (const std::string_view end : kEnds) {
    for (size_t length = 0; length <= 43; ++length) {
      for (size_t at = 0; at <= length; ++at) {
        const std::string text = TextWith(end, at, length);
        for (const bool collapse : {false, true}) {
          for (const bool afterSpace : {false, true}) {
            const std::string where = "'" + text + "' collapse " + std::to_string(collapse) + " after space " +
                                      std::to_string(afterSpace);
            EXPECT_EQ((sprintrender::MarkupRun<'&', '<', '>'>(text.data(), text.size(), collapse, afterSpace)),
                      ByteByByte(text, "&<>", collapse, afterSpace))
                << where;
            EXPECT_EQ((sprintrender::MarkupRun<'\\', '{', '}'>(text.data(), text.size(), collapse, afterSpace)),
                      ByteByByte(text, "\\{}", collapse, afterSpace))
                << where;
          }
        }
      }
    }
  }
}

TEST(MarkupRun, FindsASpaceAfterASpaceAnywhere) {
  for (size_t length = 0; length <= 43; ++length) {
    for (size_t at = 0; at <= length; ++at) {
      for (const std::string_view end : {"  ", " ", "!", " !"}) {
        const std::string text = TextWith(end, at, length);
        for (const bool afterSpace : {false, true})
          EXPECT_EQ(sprintrender::HoldsSpaceAfterSpace(text.data(), text.size(), afterSpace),
                    HoldsByteByByte(text, afterSpace))
              << "'" << text << "' after space " << afterSpace;
      }
    }
  }
}
