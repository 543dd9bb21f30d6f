// convert_document.h -- one document into one output: sprintcat FILE and each FILE of a batch.
#ifndef SPRINTFILTER_HOST_CONVERT_DOCUMENT_H
#define SPRINTFILTER_HOST_CONVERT_DOCUMENT_H

#include <cstdio>
#include <string>

#include "convert.h"
#include "file_stream.h"
#include "filter_entries.h"

namespace sprintcat {

// Throws NotSprintDocument naming the document unless it looks like a Sprint document; leaves it
// at its start.
void RefuseUnlessSprint(const sprintlayout::DocumentFile& document);

// The HTML and RTF title: the document's file name without its directory.
std::string DocumentTitle(const std::string& path);

// Converts the document at path (refused unless it looks like one, or force) into target, which
// messages call outputName, with the title of its file name. Throws Failure: the document's
// stream failing part-way is "cannot read DOCUMENT: ...", a failed write "cannot write
// OUTPUTNAME: ..." followed by note. The caller commits or discards target.
void ConvertDocument(const sprintlayout::FilterEntries& vw, const std::string& path, bool force,
                     sprintlayout::ConvertOptions convert, std::FILE* target, const std::string& outputName,
                     const std::string& note = "");

}  // namespace sprintcat

#endif
