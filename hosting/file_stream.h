// file_stream.h -- a host stream over an open file: Read, Seek and Tell served from windows of
// the file that the stream owns and fills by large reads, or on the file itself where that cannot
// be done; either way a document is never copied into memory whole.
//
// Internal to the host side. Both ways answer the filter alike, call for call. A failed operation
// answers -1 to the filter and is kept in error(), so the host can tell a read error from the end
// of the document.
#ifndef SPRINTFILTER_HOSTING_FILE_STREAM_H
#define SPRINTFILTER_HOSTING_FILE_STREAM_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "hosting/file_identity.h"
#include "sprintfilter.h"

namespace sprinthosting {

// A regular file read through two windows of up to kBytes each, which the stream owns: the filter's
// small reads, and its seeks back to every chunk's start, cost a copy rather than system calls. One
// window is where the reading goes on; the other holds where it last went back to, since a table
// row's chunk start reads its format line again, which may stand far before the row. Assumes the
// file is read at offsets of its own (pread), so the file's position and what stdio holds of it
// stay as they are; its plain counterpart is the stream on the file itself, which the stream's test
// compares it with. A file shrunk by someone else fails the copy (CopyOut answers false) for the
// bytes it has lost, as the file's own read would find them missing; a change to the file shows
// from the next fill. Windows reads the file itself (held() is false).
class FileWindows {
 public:
  static constexpr uint32_t kBytes = 64 * 1024;

  // Holds file when it is a regular file of 1 byte up to 4 GiB (stream offsets are 32-bit); else
  // nothing. The file's own position does not move.
  explicit FileWindows(std::FILE* file);
  ~FileWindows();
  FileWindows(const FileWindows&) = delete;
  FileWindows& operator=(const FileWindows&) = delete;

  bool held() const { return bytes_ != nullptr; }
  uint64_t size() const { return size_; }  // the file's size when it was opened

  // Copies count bytes from offset, which with count lies within size(); false (errno set) when
  // the file no longer has them.
  bool CopyOut(void* to, uint64_t offset, size_t count);

 private:
  struct Window {
    uint64_t start = 0;  // holds the file's bytes from start
    uint32_t held = 0;   // for this many
  };
  bool Covers(const Window& window, uint64_t offset) const {
    return offset >= window.start && offset - window.start < window.held;
  }
  bool Fill(size_t which, uint64_t offset);  // window which from offset on, as much as the file still has

  // Owned, both windows' bytes one after the other (the stream that holds them is a plain record
  // the filter points into, so its members keep to plain ones).
  uint8_t* bytes_ = nullptr;
  uint32_t capacity_ = 0;  // of each window: kBytes, or the whole of a smaller file
  int descriptor_ = -1;
  uint64_t size_ = 0;
  Window windows_[2];
  size_t latest_ = 0;  // the window the latest copy came from
};

struct FileStream {
  HostStream ops;  // first: the filter holds the stream by this record's address
  std::FILE* file;
  int error = 0;          // errno of the first failed operation (-1 when it gave none), 0 if none failed
  FileWindows windows;    // the file read through windows, when it can be
  uint64_t position = 0;  // the stream's offset, when windowed; it may stand past the end

  // Starts where the file stands.
  explicit FileStream(std::FILE* openFile);
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;
};

// The most bytes a document can have: stream offsets are 32-bit, and the data ends at the last
// offset at the latest.
inline constexpr uint64_t kMaxDocumentBytes = UINT32_MAX;

// What a document may be. A batch takes regular files only: a FIFO with no writer would hold
// it for ever, and a device has no end.
enum class DocumentKind { kAny, kRegularFile };

// An open document file, closed when it goes. Standard input, and a named file that cannot seek
// (a pipe), are copied to a temporary file first (in pieces, never whole in memory).
class DocumentFile {
 public:
  // path "-" is standard input. Throws FileFailure naming the file when it cannot be opened or
  // read, when it is larger than kMaxDocumentBytes, or when kind asks for a regular file and it is
  // not one.
  explicit DocumentFile(const std::string& path, DocumentKind kind = DocumentKind::kAny);
  ~DocumentFile();
  DocumentFile(const DocumentFile&) = delete;
  DocumentFile& operator=(const DocumentFile&) = delete;

  // How the messages name it: 'path' or standard input.
  const std::string& name() const { return name_; }
  std::FILE* file() const { return file_; }
  // The file that was opened (standard input itself, not the copy), for telling an output that
  // is this same file.
  const FileIdentity& identity() const { return identity_; }

 private:
  void Open(const std::string& path, DocumentKind kind);
  void Spool(std::FILE* from);  // copies from into a temporary file, which becomes file()

  std::string name_;
  std::FILE* file_ = nullptr;
  FileIdentity identity_;
};

}  // namespace sprinthosting

#endif
