// convert.cpp -- picking the consumer of the calls: the trace, or a renderer over the paragraphs.
#include "convert.h"

#include <memory>

#include "code_page.h"
#include "html_renderer.h"
#include "paragraph_builder.h"
#include "rtf_renderer.h"
#include "text_renderer.h"
#include "trace_writer.h"

namespace sprintlayout {

namespace {

struct FormName {
  Form form;
  const char* name;
  const char* extension;
};

constexpr FormName kForms[] = {
    {Form::kText, "text", ".txt"},
    {Form::kTrace, "trace", ".trace"},
    {Form::kHtml, "html", ".html"},
    {Form::kRtf, "rtf", ".rtf"},
};

std::unique_ptr<Renderer> MakeRenderer(const ConvertOptions& options, Output& out, const CodePage& codePage) {
  switch (options.form) {
    case Form::kText: return std::make_unique<TextRenderer>(out, codePage, options.terminalAttributes, options.textWidth);
    case Form::kHtml: return std::make_unique<HtmlRenderer>(out, codePage, options.title);
    case Form::kRtf: return std::make_unique<RtfRenderer>(out, codePage, options.title);
    default: return nullptr;
  }
}

}  // namespace

// A viewer stops at every paragraph, and each chunk start tells all of the layout in force: the
// indents of a format line whose L or R follows its I, the margins a line without L or R resets,
// the stops a later mark re-aligns. The rendered forms read that way; resuming at each boundary
// gives the same calls, so it is kept when asked for. The trace shows the reading as asked.
ReadSettings RenderedReading(ReadSettings asked) {
  asked.stopAtBreaks = true;
  return asked;
}

std::optional<Form> FormNamed(std::string_view name) {
  for (const FormName& f : kForms)
    if (name == f.name) return f.form;
  return std::nullopt;
}

const char* FormNames() { return "text, trace, html, rtf"; }

const char* FormExtension(Form form) {
  for (const FormName& f : kForms)
    if (f.form == form) return f.extension;
  return "";
}

ReadOutcome Convert(const FilterEntries& vw, HostStream* stream, const ConvertOptions& options, Output& out,
                    const std::string& documentName) {
  if (options.form == Form::kTrace) {
    TraceWriter trace(out, options.read.stopAtBreaks);
    return ReadDocument(vw, stream, trace, options.read, &out, documentName);
  }
  const std::shared_ptr<const CodePage> codePage = SharedCodePage(options.encoding);
  std::unique_ptr<Renderer> renderer = MakeRenderer(options, out, *codePage);
  ParagraphBuilder builder(*renderer, options.showFormatLines);
  return ReadDocument(vw, stream, builder, RenderedReading(options.read), &out, documentName);
}

}  // namespace sprintlayout
