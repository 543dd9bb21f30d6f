// convert.cpp -- picking the consumer of the calls: the trace, or the form's renderer over the paragraphs.
#include "convert.h"

#include <memory>

#include "code_page.h"
#include "paragraph_builder.h"
#include "trace_writer.h"

namespace sprintlayout {

// A viewer stops at every paragraph, and each chunk start tells all of the layout in force: the
// indents of a format line whose L or R follows its I, the margins a line without L or R resets,
// the stops a later mark re-aligns. The rendered forms read that way; resuming at each boundary
// gives the same calls, so it is kept when asked for. The trace shows the reading as asked.
ReadSettings RenderedReading(ReadSettings asked) {
  asked.stopAtBreaks = true;
  return asked;
}

ReadOutcome Convert(const FilterEntries& vw, HostStream* stream, const ConvertOptions& options, Output& out,
                    const std::string& documentName) {
  if (options.form == Form::kTrace) {
    TraceWriter trace(out, options.read.stopAtBreaks);
    return ReadDocument(vw, stream, trace, options.read, &out, documentName);
  }
  const std::shared_ptr<const CodePage> codePage = SharedCodePage(options.encoding);
  std::unique_ptr<Renderer> renderer = MakeRenderer(options.form, out, *codePage, {options.title, options.terminalAttributes, options.textWidth});
  ParagraphBuilder builder(*renderer, options.showFormatLines);
  return ReadDocument(vw, stream, builder, RenderedReading(options.read), &out, documentName);
}

}  // namespace sprintlayout
