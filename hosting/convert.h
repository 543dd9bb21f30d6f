// convert.h -- one document to one output form: the host layer's entry for sprintcat and the
// Python package, which only pick a form and an output.
#ifndef SPRINTFILTER_HOSTING_CONVERT_H
#define SPRINTFILTER_HOSTING_CONVERT_H

#include <optional>
#include <string>
#include <string_view>

#include "hosting/document_reader.h"
#include "hosting/filter_entries.h"
#include "layout/renderer.h"
#include "render/forms.h"
#include "render/shared/code_page.h"
#include "render/shared/output.h"
#include "render/shared/tab_grid.h"

namespace sprinthosting {

struct ConvertOptions {
  sprintrender::Form form = sprintrender::Form::kText;
  std::string encoding = sprintrender::kDefaultEncoding;  // the code page of bytes 128 to 255
  bool terminalAttributes = false;                        // text: attributes as terminal escape sequences
  bool showFormatLines = false;                           // keep format lines' text
  sprintrender::TextWidth textWidth;                      // text: where lines break
  ReadSettings read;                                      // chunked reading, resuming at every boundary
  std::string title;  // the title of the forms that carry one (the document's file name)
  std::string showFormatLinesName = "--show-format-lines";  // how messages name showFormatLines
};

// The reading every rendered form (all but the trace) renders from: it stops at every paragraph break, so
// that every paragraph begins a chunk and hears the whole layout; resume is kept as asked.
ReadSettings RenderedReading(ReadSettings asked);

// Throws Failure naming documentName when a rendered reading showed nothing while its format
// lines held text (the filter hands a format line on as layout, and one that runs on takes the
// text with it): an empty output would pass for the document. A document of format lines alone
// shows nothing rightly; read with showFormatLines, every character shows.
void RefuseNothingShown(const sprintlayout::ReadingCounts& counts, const ConvertOptions& options,
                        const std::string& documentName);

// Converts the document read through stream into out. Throws Failure naming documentName (or
// UnknownEncoding) when it cannot, or when it shows nothing (RefuseNothingShown); a failed write is left in
// out.failed() for the caller, which knows the output's name. Returns the reading's outcome.
ReadOutcome Convert(const FilterEntries& vw, HostStream* stream, const ConvertOptions& options,
                    sprintrender::Output& out, const std::string& documentName);

}  // namespace sprinthosting

#endif
