// library_loader.cpp -- loading the filter library by file name with dlopen or LoadLibrary.
#include "hosting/library_loader.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "hosting/entry_table.h"
#include "hosting/file_name.h"
#include "layout/failure.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace sprinthosting {

namespace {

// Every Sprint filter exports these twenty names; a library lacking one is not a filter.
constexpr const char* kEntryNames[] = {
    "VwGetRtns",       "VwAllocProc",        "VwFreeProc",   "VwLocalUp",        "VwLocalDown",
    "VwSetUser",       "VwSetSoRtn",         "VwGetData",    "VwSetData",        "VwStreamOpen",
    "VwStreamSection", "VwStreamRead",       "VwStreamTell", "VwStreamSeek",     "VwGetInfo",
    "VwStreamClose",   "VwStreamReadRecord", "VwDoSpecial",  "VwGetSectionData", "VwSetSectionData",
};
// The array takes its size from its list, so the build stops here when a name is added or dropped
// without the count.
static_assert(std::size(kEntryNames) == 20);

std::string Quoted(const std::string& text) { return QuotedName(text); }

#ifdef _WIN32

std::string LastErrorText() {
  char text[512] = "";
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0, text,
                           sizeof text, nullptr);
  while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' ' || text[n - 1] == '.')) --n;
  return n > 0 ? std::string(text, n) : std::string("error ") + std::to_string(GetLastError());
}

void* OpenLibrary(const std::string& path, std::string* why) {
  // No error boxes: a library that will not load is reported, not shown.
  UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module = LoadLibraryA(path.c_str());
  // The error text is taken before the old mode is put back, because a further system call may
  // replace the last error.
  if (module == nullptr) *why = LastErrorText();
  SetErrorMode(oldMode);
  return reinterpret_cast<void*>(module);
}

void CloseLibrary(void* handle) { FreeLibrary(reinterpret_cast<HMODULE>(handle)); }

VwEntry FindExport(void* handle, const char* name) {
  return reinterpret_cast<VwEntry>(GetProcAddress(reinterpret_cast<HMODULE>(handle), name));
}

#else

void* OpenLibrary(const std::string& path, std::string* why) {
  // RTLD_NOW makes an unresolved symbol fail here, where it can be reported, and not at a first
  // call in mid-document. RTLD_LOCAL keeps the filter's names from resolving symbols of libraries
  // loaded later.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // Reading dlerror clears it, so it is called once and its result kept.
    const char* error = dlerror();
    *why = error != nullptr ? error : "unknown error";
    // dlerror starts with the path itself; the message names it already.
    if (why->compare(0, path.size() + 2, path + ": ") == 0) why->erase(0, path.size() + 2);
  }
  return handle;
}

void CloseLibrary(void* handle) { dlclose(handle); }

VwEntry FindExport(void* handle, const char* name) { return reinterpret_cast<VwEntry>(dlsym(handle, name)); }

#endif

// A bare file name means the file in the current directory, not one found on the loader's path.
std::string AsFilePath(const std::string& path) {
  // dlopen searches its library path only for a name without a slash, so "x.so" becomes "./x.so"
  // and "lib/x.so" stays as it is.
  if (path.find('/') != std::string::npos) return path;
#ifdef _WIN32
  if (path.find('\\') != std::string::npos || path.find(':') != std::string::npos) return path;
  return ".\\" + path;
#else
  return "./" + path;
#endif
}

// True only when the file opens for reading, so one without read permission counts as absent.
bool FileExists(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

template <typename Fn>
Fn Typed(VwEntry entry) {
  // Nothing checks the cast: Fn must be the entry's real signature and calling convention.
  return reinterpret_cast<Fn>(entry);
}

}  // namespace

FilterLibrary::FilterLibrary(const std::string& path) : path_(path) {
  std::string why;
  handle_ = OpenLibrary(AsFilePath(path), &why);
  if (handle_ == nullptr) throw sprintlayout::Failure("cannot load the filter library " + Quoted(path) + ": " + why);
  try {
    TakeEntries();
    CheckMarker(entries_, Quoted(path));
  } catch (...) {
    CloseLibrary(handle_);
    throw;
  }
}

// The entries point into the library's code, so every FilterInstance made from them must be gone
// first; its destructor still calls them.
FilterLibrary::~FilterLibrary() { CloseLibrary(handle_); }

void FilterLibrary::TakeEntries() {
  std::string missing;
  for (const char* name : kEntryNames)
    if (FindExport(handle_, name) == nullptr) missing += (missing.empty() ? "" : ", ") + std::string(name);
  if (!missing.empty())
    throw sprintlayout::Failure("the library " + Quoted(path_) + " is not a Sprint filter: it lacks the entry point" +
                                (missing.find(',') != std::string::npos ? "s " : " ") + missing);

  entries_ = EntriesFromTable(Typed<VwGetRtnsFn>(FindExport(handle_, "VwGetRtns")), Quoted(path_));
}

std::string DefaultFilterPath() {
#ifdef _WIN32
  char self[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
  if (n == 0 || n >= sizeof self)
    throw sprintlayout::Failure("cannot find sprintcat's own directory: " + LastErrorText());
  std::string dir(self, n);
  size_t cut = dir.find_last_of("\\/");
#else
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof self)
    throw sprintlayout::Failure("cannot find sprintcat's own directory through /proc/self/exe");
  std::string dir(self, static_cast<size_t>(n));
  size_t cut = dir.find_last_of('/');
#endif
  dir.erase(cut == std::string::npos ? 0 : cut + 1);
  // Beside the program, as the build leaves them; else where an installation puts the library.
  std::string beside = dir + SPRINTCAT_DEFAULT_LIBRARY;
#ifdef SPRINTFILTER_BIN_TO_LIB
  std::string libDir = SPRINTFILTER_BIN_TO_LIB;
  std::string installed = (libDir.empty()          ? dir
                           : libDir.front() == '/' ? libDir + "/"
                                                   : dir + libDir + "/") +
                          SPRINTCAT_DEFAULT_LIBRARY;
  if (!FileExists(beside) && FileExists(installed)) return installed;
#endif
  return beside;
}

}  // namespace sprinthosting
