// convert.cpp -- picking the consumer of the calls: the trace, or the form's renderer over the paragraphs.
#include "convert.h"

#include <memory>

#include "code_page.h"
#include "paragraph_builder.h"
#include "trace_writer.h"

namespace sprintlayout {

ReadOutcome Convert(const FilterEntries& vw, HostStream* stream, const ConvertOptions& options, Output& out,
                    const std::string& documentName) {
  if (options.form == Form::kTrace) {
    TraceWriter trace(out, options.read.stopAtBreaks);
    return ReadDocument(vw, stream, trace, options.read, &out, documentName);
  }
  CodePage codePage(options.encoding);
  std::unique_ptr<Renderer> renderer = MakeRenderer(options.form, out, codePage, {options.title, options.terminalAttributes});
  ParagraphBuilder builder(*renderer, options.showFormatLines);
  return ReadDocument(vw, stream, builder, options.read, &out, documentName);
}

}  // namespace sprintlayout
