// write_document.cpp -- writes one of the benchmark documents to a file, for timing sprintcat.
//
//   write_document KIND BYTES FILE     (KIND: plain, attributes, tables, formatlines, mixed, or
//                                       tiny: plain text in paragraphs of 100 bytes, a million per 100 MB)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_document.h"

using namespace sprintbench;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s KIND BYTES FILE\n", argv[0]);
    return 2;
  }
  const size_t size = std::strtoul(argv[2], nullptr, 10);
  constexpr size_t kTinyParagraph = 98;  // and its CR LF
  std::vector<uint8_t> bytes;
  if (std::strcmp(argv[1], "tiny") == 0) bytes = PlainDocument(size, kTinyParagraph);
  for (Kind kind : kKinds)
    if (std::strcmp(argv[1], KindName(kind)) == 0) bytes = MakeDocument(kind, size);
  if (bytes.empty()) {
    std::fprintf(stderr, "%s: unknown document kind '%s'\n", argv[0], argv[1]);
    return 2;
  }
  std::FILE* out = std::fopen(argv[3], "wb");
  if (out == nullptr) {
    std::perror(argv[3]);
    return 1;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  if (std::fclose(out) != 0 || !written) {
    std::fprintf(stderr, "%s: cannot write '%s'\n", argv[0], argv[3]);
    std::remove(argv[3]);
    return 1;
  }
  return 0;
}
