// convert_document.cpp -- the refusal, the conversion, and the read and write failures it reports.
#include "host/convert_document.h"

#include <cerrno>
#include <cstdio>

#include "host/failure.h"
#include "hosting/identify.h"
#include "hosting/line_end_stream.h"

namespace sprintcat {

sprinthosting::LineEnds RefuseUnlessSprint(const sprinthosting::DocumentFile& document) {
  sprinthosting::Identification id = sprinthosting::IdentifyFile(document.file(), document.name());
  if (!id.sprint)
    throw NotSprintDocument(document.name() + " is not a Sprint document: " + id.reason +
                            " (use --force to convert it anyway)");
  return id.lineEnds;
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

std::FILE* StandardOutputFor(const sprinthosting::OutputSource& source) {
  const sprinthosting::FileIdentity out = sprinthosting::IdentityOf(stdout);
  if (out.regular && sprinthosting::SameFile(out, source.identity))
    throw sprintlayout::Failure("cannot write standard output: it is " + source.name + " itself, which would be lost");
  return stdout;
}

void ConvertDocument(const sprinthosting::FilterEntries& vw, const std::string& path, sprinthosting::DocumentKind kind,
                     bool force, sprinthosting::ConvertOptions convert, const MakeTarget& makeTarget,
                     const std::string& outputName, const std::string& note) {
  sprinthosting::DocumentFile document(path, kind);
  const sprinthosting::LineEnds lineEnds = force ? sprinthosting::LineEnds::kAsTheyStand : RefuseUnlessSprint(document);
  std::FILE* target = makeTarget(sprinthosting::OutputSource{document.identity(), document.name()});
  sprinthosting::FileStream stream(document.file());
  sprinthosting::ReadingStream reading(&stream.ops, lineEnds);
  if (reading.restoring())
    std::fprintf(stderr, "sprintcat: %s\n", sprinthosting::RestoredLineEndsNote(document.name(), lineEnds).c_str());
  convert.title = DocumentTitle(path);
  sprintrender::FileOutput out(target);
  sprinthosting::ReadOutcome outcome = sprinthosting::Convert(vw, reading.stream(), convert, out, document.name());
  bool written = out.Finish();
  if (outcome == sprinthosting::ReadOutcome::kStreamFailed)
    throw sprintlayout::Failure("cannot read " + document.name() + ": " +
                                sprintlayout::ErrorText(stream.error != 0 ? stream.error : reading.error(),
                                                        "the document's stream failed part-way"));
  if (!written) {
    const std::string message = "cannot write " + outputName + ": " +
                                sprintlayout::ErrorText(out.error(), "write error") + note;
    if (target == stdout && out.error() == EPIPE) throw ClosedStandardOutput(message);
    throw sprintlayout::Failure(message);
  }
}

}  // namespace sprintcat
