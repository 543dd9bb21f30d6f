// file_name_test.cpp -- file names as messages show them: no byte that can act on a terminal.
#include <gtest/gtest.h>

#include <string>

#include "hosting/file_name.h"

namespace {

TEST(FileName, EveryByteThatCanActOnATerminalIsEscaped) {
  struct Case {
    std::string name, shown;
  };
  for (const Case& c : {
           Case{"report.spr", "report.spr"},
           Case{"dir/caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x84.spr",
                "dir/caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x84.spr"},
           Case{"a\x1B]0;title\x07\x1B[2J", "a\\033]0;title\\007\\033[2J"},
           Case{"line\nbreak\ttab\rreturn", "line\\nbreak\\ttab\\rreturn"},
           Case{std::string("nul\0here", 8), "nul\\000here"},
           Case{"del\x7F", "del\\177"},
           Case{"c1 \xC2\x9B and \xC2\x85", "c1 \\302\\233 and \\302\\205"},  // U+009B (CSI), U+0085
           Case{"lone \x9B csi", "lone \\233 csi"},                           // not UTF-8 at all
           Case{"overlong \xC0\xAF \xE0\x80\xAF", "overlong \\300\\257 \\340\\200\\257"},
           Case{"surrogate \xED\xA0\x80", "surrogate \\355\\240\\200"},
           Case{"past U+10FFFF \xF4\x90\x80\x80", "past U+10FFFF \\364\\220\\200\\200"},
           Case{"cut short \xE2\x82", "cut short \\342\\202"},
       }) {
    EXPECT_EQ(sprinthosting::ShownName(c.name), c.shown) << c.shown;
    EXPECT_EQ(sprinthosting::QuotedName(c.name), "'" + c.shown + "'");
  }
}

}  // namespace
