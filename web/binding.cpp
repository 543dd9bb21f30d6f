// binding.cpp -- the viewer's way into the host side: identify and convert a document held in the
// module's memory, with the filter linked in; the output goes to the page piece by piece.
//
// The page's script (sprintfilter_api.js) calls these through the module's exports. Every call
// leaves its message (a reason, or what failed) for sf_message, as sprintcat would print it.
#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <string>

#include "hosting/convert.h"
#include "hosting/entry_table.h"
#include "hosting/identify.h"
#include "hosting/line_end_stream.h"
#include "hosting/memory_stream.h"
#include "layout/failure.h"
#include "render/shared/code_page.h"
#include "render/shared/output.h"

// Hands the page each piece of output as the buffer lets it go, with how far the reading has come:
// the page keeps the pieces (and shows progress), so the module never holds the whole output.
EM_JS(void, TakeOutput, (const char* data, size_t count, uint32_t read, uint32_t total),
      { Module["takeOutput"](data, count, read, total); });

namespace {

// What sf_convert answers; the page turns each into an Error of its own name.
enum Outcome : int {
  kConverted = 0,
  kFailed = 1,     // the document could not be read, or memory ran out
  kUsage = 2,      // an unknown form or code page
  kNotSprint = 3,  // not a Sprint document
};

std::string& Message() {
  static std::string message;
  return message;
}

class PageOutput final : public sprintrender::Output {
 public:
  explicit PageOutput(const sprinthosting::MemoryStream& stream) : stream_(stream) {}
  ~PageOutput() override { Flush(); }

 protected:
  void Send(const char* data, size_t count) override { TakeOutput(data, count, stream_.position, stream_.size); }

 private:
  const sprinthosting::MemoryStream& stream_;
};

// The filter's entries from its own VwGetRtns, as sprintcat takes them from a loaded library.
const sprinthosting::FilterEntries& LinkedFilter() {
  static const sprinthosting::FilterEntries entries = [] {
    const std::string name = "'sprintfilter (linked in)'";
    sprinthosting::FilterEntries found = sprinthosting::EntriesFromTable(VwGetRtns, name);
    sprinthosting::CheckMarker(found, name);
    return found;
  }();
  return entries;
}

sprinthosting::Identification IdentifyBytes(const uint8_t* bytes, size_t length) {
  size_t looked = length < sprinthosting::kIdentifyPrefixBytes ? length : sprinthosting::kIdentifyPrefixBytes;
  return sprinthosting::Identify(std::span<const uint8_t>(bytes, looked),
                                 length <= sprinthosting::kIdentifyPrefixBytes);
}

// How the messages name a document, as sprintcat names a FILE; without a name, as it names
// standard input.
std::string MessageName(const std::string& name) { return name.empty() ? "standard input" : "'" + name + "'"; }

// The HTML and RTF title: the file name without its directory.
std::string Title(const std::string& name) {
  if (name.empty()) return "standard input";
  size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

extern "C" {

// Every form, one line each, from the table of forms: its name, its file-name extension, and
// "text" for a form whose output is UTF-8 text, "bytes" for one whose output is bytes (RTF, and
// the packages ODT and DOCX): "text .txt text".
EMSCRIPTEN_KEEPALIVE const char* sf_forms() {
  static const std::string lines = [] {
    std::string text;
    for (const sprintrender::FormInfo& form : sprintrender::Forms())
      text += std::string(form.name) + " " + form.extension +
              (form.content == sprintrender::FormContent::kText ? " text\n" : " bytes\n");
    return text;
  }();
  return lines.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* sf_default_encoding() { return sprintrender::kDefaultEncoding; }

// The last call's message: the reason of a verdict, or what failed.
EMSCRIPTEN_KEEPALIVE const char* sf_message() { return Message().c_str(); }

// 1 when the bytes look like a Sprint document, else 0; the reason is sf_message's.
EMSCRIPTEN_KEEPALIVE int sf_identify(const uint8_t* bytes, size_t length) {
  sprinthosting::Identification id = IdentifyBytes(bytes, length);
  Message() = id.reason;
  return id.sprint ? 1 : 0;
}

// Converts the document to the form named, its bytes 128 to 255 read in encoding, titled after
// name (empty: standard input), as `sprintcat --to FORM --encoding ENCODING NAME` would; the output
// goes out through TakeOutput. Answers an Outcome, with the failure in sf_message; converted, the
// message is empty, or says the document was read with its CR LF line ends restored.
EMSCRIPTEN_KEEPALIVE int sf_convert(const uint8_t* bytes, size_t length, const char* formName, const char* encoding,
                                    const char* name) {
  Message().clear();
  try {
    std::optional<sprintrender::Form> form = sprintrender::FormNamed(formName);
    if (!form) {
      Message() = std::string("unknown output form '") + formName + "' (one of " + sprintrender::FormNames() + ")";
      return kUsage;
    }
    sprintrender::CodePage{encoding};  // an unknown name is refused before any work, as in sprintcat
    const std::string documentName = MessageName(name);
    sprinthosting::Identification id = IdentifyBytes(bytes, length);
    if (!id.sprint) {
      Message() = documentName + " is not a Sprint document: " + id.reason;
      return kNotSprint;
    }
    if (length > UINT32_MAX) {
      Message() = "cannot read " + documentName + ": it is 4 GiB or larger";
      return kFailed;
    }
    sprinthosting::ConvertOptions options;
    options.form = *form;
    options.encoding = encoding;
    options.title = Title(name);
    sprinthosting::MemoryStream stream(bytes, static_cast<uint32_t>(length));
    sprinthosting::ReadingStream reading(&stream.ops, id.lineEnds);
    PageOutput out(stream);  // the progress counts the document's own bytes
    sprinthosting::ReadOutcome outcome =
        sprinthosting::Convert(LinkedFilter(), reading.stream(), options, out, documentName);
    out.Flush();
    if (outcome == sprinthosting::ReadOutcome::kStreamFailed) {
      Message() = "cannot read " + documentName + ": the document's stream failed part-way";
      return kFailed;
    }
    if (reading.restoring()) Message() = sprinthosting::RestoredLineEndsNote(documentName, id.lineEnds);
    return kConverted;
  } catch (const sprintrender::UnknownEncoding& e) {
    Message() = e.what();
    return kUsage;
  } catch (const sprintlayout::Failure& e) {
    Message() = e.what();
    return kFailed;
  } catch (const std::bad_alloc&) {
    Message() = "out of memory";
    return kFailed;
  }
}

}  // extern "C"
