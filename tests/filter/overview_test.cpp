// overview_test.cpp -- a small document from end to end, call for call.
#include <gtest/gtest.h>

#include "test_document.h"

using namespace sprinttest;

TEST(Overview, TextAttributeAndEndOfData) {
  TestDocument doc(Bytes({"Ab", 2, "c", 14, 13, 10}));
  EXPECT_EQ(doc.Read(), DefaultLayoutTrace() + "SetSpacing 3 240 0 0\n" + CharsTrace("Ab") + "SetFormat 8 2 1 0\n" +
                            CharsTrace("c") +
                            "SetFormat 8 2 0 0\n"
                            "EmitBreak 1 0 -> 0\n"
                            "EmitBreak 2 0 -> 0\n");
  EXPECT_EQ(doc.stream.reads, 2);  // one window of data, then the empty read at the end
}
