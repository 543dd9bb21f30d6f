// file_identity.h -- which file an open file or a name is: its device and its number on it, so that
// an output is never its own input, whichever name, hard link or symbolic link reaches it.
//
// Internal to the host side.
#ifndef SPRINTFILTER_HOSTING_FILE_IDENTITY_H
#define SPRINTFILTER_HOSTING_FILE_IDENTITY_H

#include <cstdint>
#include <cstdio>
#include <string>

namespace sprinthosting {

struct FileIdentity {
  bool known = false;    // false: nothing there, or the system would not say
  bool regular = false;  // a regular file (not a device, pipe, socket or directory)
  uint64_t device = 0;   // st_dev (on Windows, the volume's serial number)
  uint64_t number = 0;   // st_ino (on Windows, the file index)
};

// The file open as descriptor fd.
FileIdentity IdentityOfDescriptor(int fd);
inline FileIdentity IdentityOf(std::FILE* file) {
#ifdef _WIN32
  return IdentityOfDescriptor(_fileno(file));
#else
  return IdentityOfDescriptor(fileno(file));
#endif
}
// The file a name reaches, through symbolic links; not known when there is none.
FileIdentity IdentityOfName(const std::string& path);
#ifndef _WIN32
// The file name reaches in the folder open as descriptor folder, through symbolic links.
FileIdentity IdentityIn(int folder, const std::string& name);
#endif

inline bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.known && b.known && a.device == b.device && a.number == b.number;
}

}  // namespace sprinthosting

#endif
