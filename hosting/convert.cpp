// convert.cpp -- picking the consumer of the calls: the trace, or the form's renderer over the paragraphs.
#include "hosting/convert.h"

#include <memory>

#include "layout/failure.h"
#include "layout/paragraph_builder.h"
#include "render/data/trace_writer.h"
#include "render/shared/code_page.h"

namespace sprinthosting {

// A viewer stops at every paragraph, and each chunk start tells all of the layout in force: the
// indents of a format line whose L or R follows its I, the margins a line without L or R resets,
// the stops a later mark re-aligns. The rendered forms read that way; resuming at each boundary
// gives the same calls, so it is kept when asked for. The trace shows the reading as asked.
ReadSettings RenderedReading(ReadSettings asked) {
  asked.stopAtBreaks = true;
  return asked;
}

ReadOutcome Convert(const FilterEntries& vw, HostStream* stream, const ConvertOptions& options,
                    sprintrender::Output& out, const std::string& documentName) {
  if (options.form == sprintrender::Form::kTrace) {
    sprintrender::TraceWriter trace(out, options.read.stopAtBreaks);
    return ReadDocument(vw, stream, trace, options.read, &out, documentName);
  }
  const std::shared_ptr<const sprintrender::CodePage> codePage = sprintrender::SharedCodePage(options.encoding);
  std::unique_ptr<sprintlayout::Renderer> renderer = sprintrender::MakeRenderer(
      options.form, out, *codePage, {options.title, options.terminalAttributes, options.textWidth});
  sprintlayout::ParagraphBuilder builder(*renderer, options.showFormatLines);
  const ReadOutcome outcome = ReadDocument(vw, stream, builder, RenderedReading(options.read), &out, documentName);
  if (outcome == ReadOutcome::kComplete) RefuseNothingShown(builder.counts(), options, documentName);
  return outcome;
}

void RefuseNothingShown(const sprintlayout::ReadingCounts& counts, const ConvertOptions& options,
                        const std::string& documentName) {
  if (counts.piecesShown != 0 || !counts.formatLinesHeldText) return;
  throw sprintlayout::Failure(documentName + " shows no text: " + std::to_string(counts.formatLineBytes) +
                              (counts.formatLineBytes == 1 ? " byte" : " bytes") +
                              " went into format lines, which are layout (" + options.showFormatLinesName +
                              " shows them)");
}

}  // namespace sprinthosting
