// file_identity.cpp -- fstat and stat, or the file information of a Windows handle.
#include "hosting/file_identity.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace sprinthosting {

#ifdef _WIN32

namespace {

// Leaves handle open for its caller to close. An invalid handle or a failed query gives the
// default identity, whose known is false, so SameFile matches it with nothing.
FileIdentity IdentityOfHandle(HANDLE handle) {
  FileIdentity id;
  BY_HANDLE_FILE_INFORMATION info;
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) return id;
  id.known = true;
  // Directories count as FILE_TYPE_DISK too, hence the attribute test beside it.
  id.regular = GetFileType(handle) == FILE_TYPE_DISK && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  id.device = info.dwVolumeSerialNumber;
  // Widened before the shift, which would otherwise overflow 32 bits: high 1 and low 2 give
  // 0x100000002.
  id.number = uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
  return id;
}

}  // namespace

FileIdentity IdentityOfDescriptor(int fd) { return IdentityOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(fd))); }

FileIdentity IdentityOfName(const std::string& path) {
  // No access asked for: only the file's information; directories open with backup semantics.
  HANDLE handle = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {};
  FileIdentity id = IdentityOfHandle(handle);
  CloseHandle(handle);
  return id;
}

#else

namespace {

FileIdentity FromStat(const struct stat& info) {
  FileIdentity id;
  id.known = true;
  id.regular = S_ISREG(info.st_mode);
  id.device = static_cast<uint64_t>(info.st_dev);
  id.number = static_cast<uint64_t>(info.st_ino);
  return id;
}

}  // namespace

FileIdentity IdentityOfDescriptor(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 ? FromStat(info) : FileIdentity{};
}

FileIdentity IdentityOfName(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? FromStat(info) : FileIdentity{};
}

FileIdentity IdentityIn(int folder, const std::string& name) {
  struct stat info;
  return fstatat(folder, name.c_str(), &info, 0) == 0 ? FromStat(info) : FileIdentity{};
}

#endif

}  // namespace sprinthosting
