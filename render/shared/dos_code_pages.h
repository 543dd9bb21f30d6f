// dos_code_pages.h -- tables of our own for the DOS code pages most documents of this format use,
// for a platform whose converter lacks them (the WebAssembly build's C library knows no CP852).
//
// Internal to the host side; the native builds ask iconv or Windows, and a test holds these
// tables to iconv's.
#ifndef SPRINTFILTER_RENDER_SHARED_DOS_CODE_PAGES_H
#define SPRINTFILTER_RENDER_SHARED_DOS_CODE_PAGES_H

#include <array>
#include <string_view>

namespace sprintrender {

// The characters of bytes 128 to 255 of the code page named "CP437", "IBM437" or "437" (any case;
// also 850, 852, 865 and 866), or none for any other name. Bytes 0 to 127 are ASCII.
const std::array<char32_t, 128>* DosCodePage(std::string_view name);

}  // namespace sprintrender

#endif
