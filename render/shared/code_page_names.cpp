// code_page_names.cpp -- the single-byte code pages worth offering, kept when the converter opens them.
#include "render/shared/code_page_names.h"

#include "render/shared/code_page.h"

namespace sprintrender {

namespace {

// DOS first (the format's home), then Windows, ISO 8859, and the Cyrillic pages of the time.
constexpr const char* kCandidates[] = {
    "CP437",       "CP737",       "CP775",       "CP850",       "CP852",       "CP855",       "CP857",
    "CP858",       "CP860",       "CP861",       "CP862",       "CP863",       "CP864",       "CP865",
    "CP866",       "CP869",       "CP874",       "CP1250",      "CP1251",      "CP1252",      "CP1253",
    "CP1254",      "CP1255",      "CP1256",      "CP1257",      "CP1258",      "ISO-8859-1",  "ISO-8859-2",
    "ISO-8859-3",  "ISO-8859-4",  "ISO-8859-5",  "ISO-8859-6",  "ISO-8859-7",  "ISO-8859-8",  "ISO-8859-9",
    "ISO-8859-10", "ISO-8859-11", "ISO-8859-13", "ISO-8859-14", "ISO-8859-15", "ISO-8859-16", "KOI8-R",
    "KOI8-U",
};

}  // namespace

std::vector<std::string> AvailableCodePages() {
  std::vector<std::string> names;
  for (const char* name : kCandidates) {
    try {
      CodePage{name};
      names.emplace_back(name);
    } catch (const UnknownEncoding&) {
      // This platform's converter lacks it: not offered.
    }
  }
  return names;
}

}  // namespace sprintrender
