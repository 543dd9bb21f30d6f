// file_name.h -- a file name as messages show it: quoted, and with no byte that can act on a
// terminal.
//
// Internal to the host side (sprintcat, the Python package). A name is the user's, but it may come
// from anywhere (a shared folder, an archive), and a terminal takes escape sequences from any text
// it shows: so control bytes, and bytes that are not UTF-8, are written as backslash escapes.
#ifndef SPRINTFILTER_HOSTING_FILE_NAME_H
#define SPRINTFILTER_HOSTING_FILE_NAME_H

#include <string>
#include <string_view>

namespace sprinthosting {

// 'name', with C0 and C1 controls, DEL and bytes outside well-formed UTF-8 escaped inside it:
// \n, \t, \r as such, the others in octal (\033).
std::string QuotedName(std::string_view name);

// The same escapes without the quotes, for a name that stands alone (--identify's lines).
std::string ShownName(std::string_view name);

}  // namespace sprinthosting

#endif
