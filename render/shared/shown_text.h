// shown_text.h -- a name or value as messages show it, with no byte that can act on a terminal.
//
// Internal to the host side. A name is the user's, but it may come from anywhere (a shared folder,
// an archive, a script's variable), and a terminal takes escape sequences from any text it shows.
#ifndef SPRINTFILTER_RENDER_SHARED_SHOWN_TEXT_H
#define SPRINTFILTER_RENDER_SHARED_SHOWN_TEXT_H

#include <string>
#include <string_view>

namespace sprintrender {

// name with C0 and C1 controls, DEL and bytes outside well-formed UTF-8 escaped: \n, \t, \r as
// such, the others in octal (\033).
std::string ShownText(std::string_view name);

}  // namespace sprintrender

#endif
