// file_stream.h -- a host stream over an open file: Read, Seek and Tell served from the file
// mapped into memory (file_map.h), or on the file itself where it cannot be mapped; either way
// a document is never copied into memory whole, and a change to the file shows as it is read.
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
#include "hosting/file_map.h"
#include "sprintfilter.h"

namespace sprinthosting {

struct FileStream {
  HostStream ops;  // first: the filter holds the stream by this record's address
  std::FILE* file;
  int error = 0;   // errno of the first failed operation (-1 when it gave none), 0 if none failed
  FileMap map;            // the file mapped, when it can be
  uint64_t position = 0;  // the stream's offset, when mapped; it may stand past the end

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
