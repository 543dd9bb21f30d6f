// file_name.cpp -- a file name quoted, its bytes that a terminal would act on escaped.
#include "hosting/file_name.h"

#include "render/shared/shown_text.h"

namespace sprinthosting {

std::string ShownName(std::string_view name) { return sprintrender::ShownText(name); }

std::string QuotedName(std::string_view name) { return "'" + ShownName(name) + "'"; }

}  // namespace sprinthosting
