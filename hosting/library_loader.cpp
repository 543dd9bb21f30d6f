// library_loader.cpp -- loading the filter library by file name with dlopen or LoadLibrary.
#include "library_loader.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "failure.h"
#include "file_name.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace sprintlayout {

namespace {

// The interface level this host speaks: VwGetRtns then fills all SF_ENTRY_COUNT entries.
constexpr uint16_t kInterfaceLevel = 22;

// Every Sprint filter exports these twenty names; a library lacking one is not a filter.
constexpr const char* kEntryNames[] = {
    "VwGetRtns",       "VwAllocProc",  "VwFreeProc",         "VwLocalUp",        "VwLocalDown",
    "VwSetUser",       "VwSetSoRtn",   "VwGetData",          "VwSetData",        "VwStreamOpen",
    "VwStreamSection", "VwStreamRead", "VwStreamTell",       "VwStreamSeek",     "VwGetInfo",
    "VwStreamClose",   "VwStreamReadRecord", "VwDoSpecial", "VwGetSectionData", "VwSetSectionData",
};
static_assert(std::size(kEntryNames) == 20);

std::string Quoted(const std::string& text) { return QuotedName(text); }

#ifdef _WIN32

std::string LastErrorText() {
  char text[512] = "";
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0,
                           text, sizeof text, nullptr);
  while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' ' || text[n - 1] == '.')) --n;
  return n > 0 ? std::string(text, n) : std::string("error ") + std::to_string(GetLastError());
}

void* OpenLibrary(const std::string& path, std::string* why) {
  // No error boxes: a library that will not load is reported, not shown.
  UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module = LoadLibraryA(path.c_str());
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
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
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
  if (path.find('/') != std::string::npos) return path;
#ifdef _WIN32
  if (path.find('\\') != std::string::npos || path.find(':') != std::string::npos) return path;
  return ".\\" + path;
#else
  return "./" + path;
#endif
}

bool FileExists(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

template <typename Fn>
Fn Typed(VwEntry entry) {
  return reinterpret_cast<Fn>(entry);
}

}  // namespace

FilterLibrary::FilterLibrary(const std::string& path) : path_(path) {
  std::string why;
  handle_ = OpenLibrary(AsFilePath(path), &why);
  if (handle_ == nullptr) throw Failure("cannot load the filter library " + Quoted(path) + ": " + why);
  try {
    TakeEntries();
    CheckMarker();
  } catch (...) {
    CloseLibrary(handle_);
    throw;
  }
}

FilterLibrary::~FilterLibrary() { CloseLibrary(handle_); }

void FilterLibrary::TakeEntries() {
  std::string missing;
  for (const char* name : kEntryNames)
    if (FindExport(handle_, name) == nullptr) missing += (missing.empty() ? "" : ", ") + std::string(name);
  if (!missing.empty())
    throw Failure("the library " + Quoted(path_) + " is not a Sprint filter: it lacks the entry point" +
                  (missing.find(',') != std::string::npos ? "s " : " ") + missing);

  VwEntry table[SF_ENTRY_COUNT] = {};
  Typed<VwGetRtnsFn>(FindExport(handle_, "VwGetRtns"))(table, kInterfaceLevel);

  struct Slot {
    int index;
    const char* name;
  };
  static constexpr Slot kUsed[] = {
      {SF_ENTRY_STREAM_OPEN, "VwStreamOpen"}, {SF_ENTRY_STREAM_SECTION, "VwStreamSection"},
      {SF_ENTRY_STREAM_READ, "VwStreamRead"}, {SF_ENTRY_STREAM_TELL, "VwStreamTell"},
      {SF_ENTRY_STREAM_SEEK, "VwStreamSeek"}, {SF_ENTRY_GET_INFO, "VwGetInfo"},
      {SF_ENTRY_GET_DATA, "VwGetData"},       {SF_ENTRY_SET_DATA, "VwSetData"},
      {SF_ENTRY_LOCAL_UP, "VwLocalUp"},       {SF_ENTRY_LOCAL_DOWN, "VwLocalDown"},
      {SF_ENTRY_ALLOC_PROC, "VwAllocProc"},   {SF_ENTRY_FREE_PROC, "VwFreeProc"},
      {SF_ENTRY_SET_USER, "VwSetUser"},       {SF_ENTRY_SET_SO_RTN, "VwSetSoRtn"},
      {SF_ENTRY_STREAM_CLOSE, "VwStreamClose"},
  };
  for (const Slot& s : kUsed)
    if (table[s.index] == nullptr)
      throw Failure("the filter library " + Quoted(path_) + " gives no " + s.name + " (entry " +
                    std::to_string(s.index) + " of VwGetRtns's table)");

  entries_.streamOpen = Typed<VwStreamOpenFn>(table[SF_ENTRY_STREAM_OPEN]);
  entries_.streamSection = Typed<VwStreamSectionFn>(table[SF_ENTRY_STREAM_SECTION]);
  entries_.streamRead = Typed<VwStreamReadFn>(table[SF_ENTRY_STREAM_READ]);
  entries_.streamTell = Typed<VwStreamTellFn>(table[SF_ENTRY_STREAM_TELL]);
  entries_.streamSeek = Typed<VwStreamSeekFn>(table[SF_ENTRY_STREAM_SEEK]);
  entries_.getInfo = Typed<VwGetInfoFn>(table[SF_ENTRY_GET_INFO]);
  entries_.getData = Typed<VwGetDataFn>(table[SF_ENTRY_GET_DATA]);
  entries_.setData = Typed<VwSetDataFn>(table[SF_ENTRY_SET_DATA]);
  entries_.localUp = Typed<VwLocalUpFn>(table[SF_ENTRY_LOCAL_UP]);
  entries_.localDown = Typed<VwLocalDownFn>(table[SF_ENTRY_LOCAL_DOWN]);
  entries_.allocProc = Typed<VwAllocProcFn>(table[SF_ENTRY_ALLOC_PROC]);
  entries_.freeProc = Typed<VwFreeProcFn>(table[SF_ENTRY_FREE_PROC]);
  entries_.setUser = Typed<VwSetUserFn>(table[SF_ENTRY_SET_USER]);
  entries_.setSoRtn = Typed<VwSetSoRtnFn>(table[SF_ENTRY_SET_SO_RTN]);
  entries_.streamClose = Typed<VwNothingFn>(table[SF_ENTRY_STREAM_CLOSE]);
}

void FilterLibrary::CheckMarker() const {
  unsigned char answer[SF_INFO_ANSWER_MIN] = {};
  if (entries_.getInfo(answer, SF_INFO_MARKER) != 1)
    throw Failure("the library " + Quoted(path_) + " is not a Sprint filter: it gives no marker");
  uint32_t marker = 0;
  std::memcpy(&marker, answer, sizeof marker);
  if (marker != SF_FILTER_MARKER) {
    char text[96];
    std::snprintf(text, sizeof text, "its marker is 0x%08X, not 0x%08X", static_cast<unsigned>(marker),
                  static_cast<unsigned>(SF_FILTER_MARKER));
    throw Failure("the library " + Quoted(path_) + " is not a Sprint filter: " + text);
  }
}

std::string DefaultFilterPath() {
#ifdef _WIN32
  char self[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
  if (n == 0 || n >= sizeof self) throw Failure("cannot find sprintcat's own directory: " + LastErrorText());
  std::string dir(self, n);
  size_t cut = dir.find_last_of("\\/");
#else
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof self)
    throw Failure("cannot find sprintcat's own directory through /proc/self/exe");
  std::string dir(self, static_cast<size_t>(n));
  size_t cut = dir.find_last_of('/');
#endif
  dir.erase(cut == std::string::npos ? 0 : cut + 1);
  // Beside the program, as the build leaves them; else where an installation puts the library.
  std::string beside = dir + SPRINTCAT_DEFAULT_LIBRARY;
#ifdef SPRINTFILTER_BIN_TO_LIB
  std::string libDir = SPRINTFILTER_BIN_TO_LIB;
  std::string installed = (libDir.empty() ? dir : libDir.front() == '/' ? libDir + "/" : dir + libDir + "/") +
                          SPRINTCAT_DEFAULT_LIBRARY;
  if (!FileExists(beside) && FileExists(installed)) return installed;
#endif
  return beside;
}

}  // namespace sprintlayout
