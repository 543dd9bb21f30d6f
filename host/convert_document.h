// convert_document.h -- one document into one output: sprintcat FILE and each FILE of a batch.
#ifndef SPRINTFILTER_HOST_CONVERT_DOCUMENT_H
#define SPRINTFILTER_HOST_CONVERT_DOCUMENT_H

#include <cstdio>
#include <functional>
#include <string>

#include "hosting/convert.h"
#include "hosting/file_stream.h"
#include "hosting/filter_entries.h"
#include "hosting/identify.h"
#include "hosting/output_file.h"

namespace sprintcat {

// Throws NotSprintDocument naming the document unless it looks like a Sprint document; leaves it
// at its start. Returns how its line ends came.
sprinthosting::LineEnds RefuseUnlessSprint(const sprinthosting::DocumentFile& document);

// The HTML and RTF title: the document's file name without its directory.
std::string DocumentTitle(const std::string& path);

// Makes the output once its document is open and has passed as a Sprint document, so that a
// document that cannot be read leaves nothing behind, not even a temporary; throws Failure when
// it cannot (the output is then the source itself, say).
using MakeTarget = std::function<std::FILE*(const sprinthosting::OutputSource& source)>;

// The target standard output is: refused when it is the document's own file (sprintcat d.spr
// >> d.spr), as cat refuses it.
std::FILE* StandardOutputFor(const sprinthosting::OutputSource& source);

// Converts the document at path (refused unless it looks like one, or force; refused unless a
// regular file when kind says so; its CR LF restored, with a line on standard error, when its
// verdict says a transfer turned them into LF or CR, and read as it stands when forced) into the target makeTarget
// gives, which messages call outputName, with the title of its file name. Throws Failure: the document's stream failing
// part-way is "cannot read DOCUMENT: ...", a failed write "cannot write OUTPUTNAME: ..." followed
// by note, and ClosedStandardOutput when the target is standard output and its reader has gone.
// The caller commits or discards the target.
void ConvertDocument(const sprinthosting::FilterEntries& vw, const std::string& path, sprinthosting::DocumentKind kind,
                     bool force, sprinthosting::ConvertOptions convert, const MakeTarget& makeTarget,
                     const std::string& outputName, const std::string& note = "");

}  // namespace sprintcat

#endif
