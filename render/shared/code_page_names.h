// code_page_names.h -- the single-byte code pages this platform's converter has, for
// `sprintcat --list-encodings` and the shell's completion.
//
// Internal to the host side. The converters have no portable way to list what they know (iconv
// has none at all), so a list of the single-byte pages people meet in documents of this format's
// age is tried one by one, and those the converter opens are kept.
#ifndef SPRINTFILTER_RENDER_SHARED_CODE_PAGE_NAMES_H
#define SPRINTFILTER_RENDER_SHARED_CODE_PAGE_NAMES_H

#include <string>
#include <vector>

namespace sprintrender {

// The names, as --encoding takes them, in the order DOS, Windows, ISO, others.
std::vector<std::string> AvailableCodePages();

}  // namespace sprintrender

#endif
