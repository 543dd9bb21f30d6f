// convert_document.cpp -- the refusal, the conversion, and the read and write failures it reports.
#include "convert_document.h"

#include <cerrno>

#include "failure.h"
#include "identify.h"

namespace sprintcat {

namespace layout = sprintlayout;

void RefuseUnlessSprint(const layout::DocumentFile& document) {
  layout::Identification id = layout::IdentifyFile(document.file(), document.name());
  if (!id.sprint)
    throw NotSprintDocument(document.name() + " is not a Sprint document: " + id.reason +
                            " (use --force to convert it anyway)");
}

// The text after the last separator is kept: "docs/a.spr" gives "a.spr", and a path with no
// separator is returned whole.
std::string DocumentTitle(const std::string& path) {
  if (path == "-") return "standard input";
#ifdef _WIN32
  // A colon counts as well, so that "C:a.spr" gives "a.spr".
  size_t slash = path.find_last_of("/\\:");
#else
  size_t slash = path.find_last_of('/');
#endif
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::FILE* StandardOutputFor(const OutputSource& source) {
  const layout::FileIdentity out = layout::IdentityOf(stdout);
  // Only a regular file can be the source written over itself; a terminal or a pipe passes
  // whatever its identity.
  if (out.regular && layout::SameFile(out, source.identity))
    throw Failure("cannot write standard output: it is " + source.name + " itself, which would be lost");
  return stdout;
}

void ConvertDocument(const layout::FilterEntries& vw, const std::string& path, layout::DocumentKind kind, bool force,
                     layout::ConvertOptions convert, const MakeTarget& makeTarget, const std::string& outputName,
                     const std::string& note) {
  layout::DocumentFile document(path, kind);
  // The look comes before makeTarget, so a refused document never causes an output to be made.
  if (!force) RefuseUnlessSprint(document);
  std::FILE* target = makeTarget(OutputSource{document.identity(), document.name()});
  layout::FileStream stream(document.file());
  // convert is this function's own copy, so the title set here does not reach the caller's
  // options.
  convert.title = DocumentTitle(path);
  layout::FileOutput out(target);
  layout::ReadOutcome outcome = layout::Convert(vw, &stream.ops, convert, out, document.name());
  // Finish runs before either failure is examined. A failed read is then reported ahead of a
  // failed write, since the output is incomplete in that case anyway.
  bool written = out.Finish();
  if (outcome == layout::ReadOutcome::kStreamFailed)
    throw Failure("cannot read " + document.name() + ": " +
                  layout::ErrorText(stream.error, "the document's stream failed part-way"));
  if (!written) {
    const std::string message = "cannot write " + outputName + ": " + layout::ErrorText(out.error(), "write error") + note;
    // EPIPE on another target stays an ordinary Failure.
    if (target == stdout && out.error() == EPIPE) throw ClosedStandardOutput(message);
    throw Failure(message);
  }
}

}  // namespace sprintcat
