// fuzz_layout.cpp -- fuzz target: the host layer and every rendered form over any document.
//
// Input: a mode byte (bit 0 stop at every break, bit 1 resume at every boundary, bit 2 keep format
// lines, bit 3 terminal attributes, bit 4 CP1252 instead of CP437, bits 5 to 7 the form: the text
// form, or another of the table's rendered forms), then the document. Beyond not faulting, the
// output stays within a fixed multiple of the document (tab stops, indents and blank lines are
// bounded) and a package's fixed parts, and a straight and a resumed reading of a document
// without format lines give the same output.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "hosting/convert.h"
#include "hosting/memory_stream.h"
#include "layout/failure.h"
#include "linked_entries.h"
#include "sprintfilter.h"

namespace {

// The most text one document byte may become, plus a constant: a tab to column 1000, ten lines.
constexpr size_t kTextPerByte = 4 * 1000 + 16;
// What a package holds whatever the document: its fixed parts and headers.
constexpr size_t kPackageParts = 16 * 1024;

// The rendered forms (all but the trace), in the table's order.
std::vector<sprintrender::Form> RenderedForms() {
  std::vector<sprintrender::Form> forms;
  for (const sprintrender::FormInfo& f : sprintrender::Forms())
    if (f.form != sprintrender::Form::kTrace) forms.push_back(f.form);
  return forms;
}

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz_layout: %s\n", what);
  std::abort();
}

// The rendered text, or nothing when the conversion refuses the document (one whose text all went
// into format lines, say): a refusal is an answer too.
std::optional<std::string> Text(const std::vector<uint8_t>& document, sprinthosting::ConvertOptions options) {
  sprinthosting::MemoryStream stream(document);
  sprintrender::StringOutput out;
  try {
    sprinthosting::Convert(sprinttest::kLinkedEntries, &stream.ops, options, out, "fuzz input");
  } catch (const sprintlayout::Failure&) {
    return std::nullopt;
  }
  return out.Take();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  std::vector<uint8_t> document(data + 1, data + size);
  sprinthosting::ConvertOptions options;
  options.read.stopAtBreaks = (mode & 1) != 0;
  options.read.resume = (mode & 2) != 0;
  options.showFormatLines = (mode & 4) != 0;
  options.terminalAttributes = (mode & 8) != 0;
  options.encoding = (mode & 16) != 0 ? "CP1252" : "CP437";
  static const std::vector<sprintrender::Form> forms = RenderedForms();
  options.form = forms[static_cast<size_t>(mode >> 5) % forms.size()];
  const std::optional<std::string> text = Text(document, options);
  Check(!text || text->size() <= kTextPerByte * (document.size() + 1) + kPackageParts, "the output outgrew its bound");

  // Without format lines and aligned-tab marks the calls of a resumed reading are those of a
  // straight one, so the text is too.
  bool plain = true;
  for (uint8_t b : document) plain = plain && b != 11 && b != 6;
  if (plain && options.read.resume) {
    options.read.stopAtBreaks = options.read.resume = false;
    Check(Text(document, options) == text, "a resumed reading rendered other output");
  }
  return 0;
}
