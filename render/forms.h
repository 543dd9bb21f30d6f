// forms.h -- every output form in one table: its name, file extension, media type, what kind of
// bytes it is, and the renderer that writes it.
//
// Internal to the host side. sprintcat, the Python package and the browser module all take the
// forms from here, so a form added to the table exists everywhere at once.
#ifndef SPRINTFILTER_RENDER_FORMS_H
#define SPRINTFILTER_RENDER_FORMS_H

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "layout/renderer.h"
#include "render/shared/code_page.h"
#include "render/shared/output.h"
#include "render/shared/tab_grid.h"

namespace sprintrender {

enum class Form { kText, kTrace, kHtml, kRtf, kOdt, kDocx, kMarkdown, kJsonl };

// What a form's output is, for a caller that must hand it on: text, or bytes.
enum class FormContent : uint8_t {
  kText,    // UTF-8 text (a Python str)
  kBytes,   // text of its own encoding, read by programs rather than people (RTF): bytes
  kBinary,  // a binary package (ZIP): bytes, and never for a terminal
};

struct FormInfo {
  Form form;
  const char* name;       // as --to takes it
  const char* extension;  // of an output file, with its dot
  const char* mediaType;  // for a download or a web server
  FormContent content;
  const char* summary;  // a few words for a usage message
};

// Every form, in the order the usage lists them.
std::span<const FormInfo> Forms();
const FormInfo& InfoOf(Form form);

// "text", "trace", ...; none for a name that is not a form.
std::optional<Form> FormNamed(std::string_view name);
// The forms' names, for usage messages: "text, trace, ...".
const char* FormNames();
// The file-name extension of a form's output, with its dot: ".txt".
inline const char* FormExtension(Form form) { return InfoOf(form).extension; }

// What a renderer may take besides its output and code page.
struct RenderSettings {
  std::string title;                // the document's name, for the forms that carry a title
  bool terminalAttributes = false;  // text: attributes as terminal escape sequences
  TextWidth textWidth;              // text: where lines break
};

// The renderer of a form over the paragraphs; none for the trace, which is written from the calls.
std::unique_ptr<sprintlayout::Renderer> MakeRenderer(Form form, Output& out, const CodePage& codePage,
                                                     const RenderSettings& settings);

}  // namespace sprintrender

#endif
