// byte_runs.cpp -- the classes of bytes a code page writes as themselves.
#include "render/shared/byte_runs.h"

#include "render/shared/code_page.h"

namespace sprintrender {

ByteClass ThemselvesIn(const CodePage& codePage, const ByteClass& ascii) {
  return ByteClass(
      [&](uint8_t byte) { return ascii.Holds(byte) && codePage.CodePoint(byte) == static_cast<char32_t>(byte); });
}

}  // namespace sprintrender
