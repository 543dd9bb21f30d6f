// library_loader.h -- a filter library loaded at run time by file name, checked, with its entries.
#ifndef SPRINTFILTER_HOSTING_LIBRARY_LOADER_H
#define SPRINTFILTER_HOSTING_LIBRARY_LOADER_H

#include <string>

#include "hosting/filter_entries.h"

#ifdef _WIN32
#define SPRINTCAT_DEFAULT_LIBRARY "sprintfilter.dll"
#else
#define SPRINTCAT_DEFAULT_LIBRARY "libsprintfilter.so.1"
#endif

namespace sprinthosting {

class FilterLibrary {
 public:
  // Loads the library at path and refuses it, with a Failure naming it, when it will not load,
  // lacks one of the twenty entry points, leaves an entry of its table empty, or answers a
  // marker other than SF_FILTER_MARKER.
  explicit FilterLibrary(const std::string& path);
  ~FilterLibrary();
  FilterLibrary(const FilterLibrary&) = delete;
  FilterLibrary& operator=(const FilterLibrary&) = delete;

  const std::string& path() const { return path_; }
  const FilterEntries& entries() const { return entries_; }

 private:
  void TakeEntries();

  std::string path_;
  void* handle_ = nullptr;  // dlopen's handle, or the HMODULE on Windows
  FilterEntries entries_{};
};

// SPRINTCAT_DEFAULT_LIBRARY in the directory of the running program; when it is not there but is
// in the library directory of an installation (SPRINTFILTER_BIN_TO_LIB from the program's
// directory, e.g. "../lib"), that one.
std::string DefaultFilterPath();

}  // namespace sprinthosting

#endif
