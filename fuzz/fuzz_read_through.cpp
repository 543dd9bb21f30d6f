// fuzz_read_through.cpp -- fuzz target: a whole document converted in one VwStreamRead.
//
// Input: the behaviour byte (fuzz_host.h), then the document. The host never stops at a paragraph
// end, whatever it answers instead (0, 2, -1, 0x0101: none of them is 1 as a 16-bit value), so a
// single call must reach the end of the data. Bit 7 of the behaviour byte is the answer to the
// end-of-document break of a format line that the data cuts short: 1 stops its interpreter.
#include "fuzz_host.h"

using namespace sprintfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const Behaviour behaviour = Behaviour::From(data[0]);
  BreakAnswers answers;
  answers.paragraph[0] = 0;
  answers.paragraph[1] = 2;
  answers.paragraph[2] = -1;
  answers.paragraph[3] = 0x0101;
  answers.paragraphCount = 4;
  answers.document = behaviour.breakBit ? 1 : 0;

  FuzzHost host(data + 1, size - 1, behaviour, answers);
  host.Read();
  FUZZ_CHECK(host.AtEnd(), "one VwStreamRead with no stop did not reach the end of the data");
  const uint32_t end = host.Tell();

  // A call after the end sends the layout and the attributes again, and the end once more.
  host.Read();
  FUZZ_CHECK(host.AtEnd(), "a VwStreamRead after the end did not end the document again");
  if (behaviour.Faithful()) {
    FUZZ_CHECK(end == host.documentSize(), "the end of the data is not at the end of the document");
    FUZZ_CHECK(host.Tell() == end, "a VwStreamRead after the end moved the read position");
  }
  host.CheckWork(1);
  return 0;
}
