// file_map.h -- an open document file mapped read-only into memory, so that the file stream's
// refills, and its seeks back to every chunk's start, cost a copy rather than system calls.
//
// Internal to the host side. The map is shared with the file, so a change made to it while it is
// read shows, as a read of the file would show it. A file shrunk by someone else has lost the pages
// past its new end: a copy that touches them fails (CopyOut answers false) instead of the
// process being killed by the fault. A small file (no more than identification reads of it
// anyway) is read whole instead: a map and its removal cost more than such a file, and the
// removal stops every thread of the process for a moment, which a batch of many small documents
// would feel. Windows reads the file itself (held() is false).
#ifndef SPRINTFILTER_HOSTING_FILE_MAP_H
#define SPRINTFILTER_HOSTING_FILE_MAP_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace sprinthosting {

class FileMap {
 public:
  static constexpr uint64_t kReadWholeLimit = 64 * 1024;  // bytes; identification reads as many

  // Maps file when it is a regular file of 1 byte up to 4 GiB (stream offsets are 32-bit) and
  // the platform maps it; else holds nothing. The file's own position does not move.
  explicit FileMap(std::FILE* file);  // leaves the file's own position where it stands
  ~FileMap();
  FileMap(const FileMap&) = delete;
  FileMap& operator=(const FileMap&) = delete;

  bool held() const { return bytes_ != nullptr; }
  uint64_t size() const { return size_; }  // the file's size when it was mapped

  // Copies count bytes from offset, which with count lies within size(); false when the file
  // shrank under the map and those bytes are gone. The map's pages well behind the latest copy
  // are let go as the reading moves on (read again, they come back from the file's cache), so the
  // process's memory does not grow with the document.
  bool CopyOut(void* to, uint64_t offset, size_t count);

 private:
  const uint8_t* bytes_ = nullptr;
  uint64_t size_ = 0;
  // A small file's bytes, read whole (owned: the stream that holds this map is a plain record the
  // filter points into, so its members keep to plain ones); null when bytes_ is the map.
  uint8_t* whole_ = nullptr;
  uint64_t released_ = 0;            // the map's pages before this offset have been let go,
  uint64_t backFrom_ = UINT64_MAX;   // but for those read again since, from this offset on
};

}  // namespace sprinthosting

#endif
