// forms.cpp -- the table of forms, and the renderer each one names.
#include "render/forms.h"

#include "render/data/jsonl_renderer.h"
#include "render/html/html_renderer.h"
#include "render/markdown/markdown_renderer.h"
#include "render/text/text_renderer.h"
#include "render/word/docx_renderer.h"
#include "render/word/odt_renderer.h"
#include "render/word/rtf_renderer.h"

namespace sprintrender {

namespace {

constexpr FormInfo kForms[] = {
    {Form::kText, "text", ".txt", "text/plain; charset=utf-8", FormContent::kText,
     "UTF-8 text laid out on the document's column grid"},
    {Form::kTrace, "trace", ".trace", "text/plain; charset=utf-8", FormContent::kText, "every call the filter makes"},
    {Form::kHtml, "html", ".html", "text/html; charset=utf-8", FormContent::kText, "a web page"},
    {Form::kRtf, "rtf", ".rtf", "application/rtf", FormContent::kBytes, "for a word processor"},
    {Form::kOdt, "odt", ".odt", "application/vnd.oasis.opendocument.text", FormContent::kBinary,
     "OpenDocument text, for LibreOffice"},
    {Form::kDocx, "docx", ".docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
     FormContent::kBinary, "Office Open XML, for Word"},
    {Form::kMarkdown, "markdown", ".md", "text/markdown; charset=utf-8", FormContent::kText,
     "CommonMark with pipe tables"},
    {Form::kJsonl, "jsonl", ".jsonl", "application/jsonl", FormContent::kText,
     "the document as data, a JSON object a line"},
};

// The separator is empty before the first name, giving "text, trace, html" and so on.
std::string JoinedNames() {
  std::string names;
  for (const FormInfo& f : kForms) names += (names.empty() ? "" : ", ") + std::string(f.name);
  return names;
}

}  // namespace

// The span views static storage, so it stays valid for the whole run.
std::span<const FormInfo> Forms() { return kForms; }

const FormInfo& InfoOf(Form form) {
  for (const FormInfo& f : kForms)
    if (f.form == form) return f;
  return kForms[0];  // every Form is in the table
}

// The match is exact, case included: "html" is found, while "HTML" or the extension ".html" gives
// nullopt.
std::optional<Form> FormNamed(std::string_view name) {
  for (const FormInfo& f : kForms)
    if (name == f.name) return f.form;
  return std::nullopt;
}

// Built on the first call and kept, so the returned pointer stays valid; initialization of a local
// static is thread-safe.
const char* FormNames() {
  static const std::string names = JoinedNames();
  return names.c_str();
}

std::unique_ptr<sprintlayout::Renderer> MakeRenderer(Form form, Output& out, const CodePage& codePage,
                                                     const RenderSettings& settings) {
  switch (form) {
    case Form::kText:
      return std::make_unique<TextRenderer>(out, codePage, settings.terminalAttributes, settings.textWidth);
    case Form::kHtml: return std::make_unique<HtmlRenderer>(out, codePage, settings.title);
    case Form::kRtf: return std::make_unique<RtfRenderer>(out, codePage, settings.title);
    case Form::kOdt: return MakeOdtRenderer(out, codePage, settings.title);
    case Form::kDocx: return MakeDocxRenderer(out, codePage, settings.title);
    case Form::kMarkdown: return std::make_unique<MarkdownRenderer>(out, codePage);
    case Form::kJsonl: return std::make_unique<JsonlRenderer>(out, codePage, settings.title);
    case Form::kTrace: break;
  }
  return nullptr;
}

}  // namespace sprintrender
